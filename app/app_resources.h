#pragma once
// The application's Qt resource collections live in the static library
// huvola_app, whose resource data the linker drops unless something asks for
// it: call this once before reading any ":/..." path of the application.

// Registers the collections; further calls do nothing.
void huvola_init_resources();
