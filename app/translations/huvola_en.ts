<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
    <context>
        <name>kv::hcl_lut_cone</name>
        <message>
            <source>Sets the influence radius of the selected point.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Sets the hue of the selected point's target color.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Sets the chroma of the selected point's target color.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Sets the luminance of the selected point's target color.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Sets the hue of the selected point's source color.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Sets the chroma of the selected point's source color.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Sets the luminance of the selected point's source color.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Create a new point by picking a color.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Adds points for a 2 way color correction (other points are kept).</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Adds points for a 3 way color correction (other points are kept).</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Undo the last change to the cone.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Redo the last undone change to the cone.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Select a new source color by picking a color.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Select a new source color with a color dialog.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Select a new target color by picking a color.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Select a new target color with a color dialog.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Shows all colors affected by the selected point.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Disables the selected point.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Sets this point to have an automatic radius that goes up to the nearest other point.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Deletes the selected point.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Sets all points to have an automatic radius that goes up to the nearest other point.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Deletes all points.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Sets the falloff type of this point to smooth/linear (default).</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Sets the falloff type of this point to strong.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Sets the falloff type of this point to steep.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Source</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>H</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>C</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>L</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Radius:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Target</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>MainWindow</name>
        <message>
            <source>Navigator</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Histogram</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Protect Skin Tones</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Boost Skin Tones</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Skin Tone Hue</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Contrast:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Decreases (to the left) or increases (to the right) the contrast of the image.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Makes the contrast increase eight times as strong.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Chroma:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Decreases (to the left) or increases (to the right) the chroma (colorfulness) of the image.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Makes the chroma increase eight times as strong.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Luminance:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Decreases (to the left) or increases (to the right) the luminance of the image.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Makes the luminance change eight times as strong.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Resets the sliders to their default values.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>External View</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Highlights all completely black (0,0,0) and white (255,255,255) pixels with a red hatching
and when at least one color channel is 0 or 255 with a red-green-blue hatching.</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>hcl_lut_cone</name>
        <message>
            <source>Sets the influence radius of the selected point.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Sets the hue of the selected point's target color.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Sets the chroma of the selected point's target color.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Sets the luminance of the selected point's target color.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Sets the hue of the selected point's source color.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Sets the chroma of the selected point's source color.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Sets the luminance of the selected point's source color.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Create a new point by picking a color.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Adds points for a 2 way color correction (other points are kept).</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Adds points for a 3 way color correction (other points are kept).</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Undo the last change to the cone.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Redo the last undone change to the cone.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Select a new source color by picking a color.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Select a new source color with a color dialog.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Select a new target color by picking a color.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Select a new target color with a color dialog.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Shows all colors affected by the selected point.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Disables the selected point.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Sets this point to have an automatic radius that goes up to the nearest other point.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Deletes the selected point.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Sets all points to have an automatic radius that goes up to the nearest other point.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Deletes all points.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Sets the falloff type of this point to smooth/linear (default).</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Sets the falloff type of this point to strong.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Sets the falloff type of this point to steep.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Source</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>H</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>C</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>L</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Radius:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Target</source>
            <translation type="unfinished" />
        </message>
    </context>
</TS>
