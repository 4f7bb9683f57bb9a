/*
 * Declares the system-services interface the framework calls for key-value storage, OS and host
 * facts, alerts, resources, URLs, folders and screen queries, along with its macOS class. The free
 * helpers choose a screen, reshape strings and convert between strings, integers and byte vectors.
 * Only get_instance reaches the shared object. Callers work through the abstract methods, and the
 * concrete class owns two user_defaults objects.
 */
#pragma once
// The one process-wide object through which the framework reaches the system.

#include "kv_source/kv1_types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::macos {
// A forward declaration is enough for the unique_ptr fields below. The type must be complete
// wherever cutils_mac is destroyed, so that destructor is declared here and defined out of line.
class user_defaults;
}

#include "vstgui/services.h"

namespace kv1 {

// Every method below is pure virtual except get_instance and translate_text. The bool methods
// answer whether the call succeeded, and they hand their results back through reference or pointer
// parameters.
class iutils {
public:
    // The process-wide utilities object, made while static data is initialised.
    static iutils* get_instance();

    virtual bool set_bytes(const std::string& key, const std::vector<uint8_t>& data) = 0;
    virtual bool get_bytes(const std::string& key, std::vector<uint8_t>& data) = 0;
    virtual bool del_bytes(const std::string& key) = 0;
    virtual bool set_string(const std::string& key, const std::string& value) = 0;
    virtual bool get_string(const std::string& key, std::string& value) = 0;
    virtual bool set_vendor_bytes(const std::string& key, const std::vector<uint8_t>& data) = 0;
    virtual bool get_vendor_bytes(const std::string& key, std::vector<uint8_t>& data) = 0;
    virtual bool del_vendor_key(const std::string& key) = 0;
    virtual bool set_vendor_uint32(const std::string& key, uint32_t value) = 0;
    virtual bool get_vendor_uint32(const std::string& key, uint32_t& value) = 0;
    virtual bool set_vendor_string(const std::string& key, const std::string& value) = 0;
    virtual bool get_vendor_string(const std::string& key, std::string& value) = 0;
    virtual std::string get_os_name_string() = 0;
    virtual bool get_os_version_string(std::string& out) = 0;
    virtual bool get_os_string(std::string& out) = 0;
    virtual bool get_host_name(std::string& out) = 0;
    virtual bool alert_box(void* parent, const std::string& title, const std::string& text,
                           const std::string& alternate) = 0;
    virtual bool get_resource(const std::string& name, std::vector<uint8_t>& data) = 0;
    virtual void open_url(const std::string& url) = 0;
    virtual bool is_main_thread() = 0;
    virtual bool create_dir(const std::string& path) = 0;
    // The answer is a reference, so the implementation must keep the string alive after the call
    // returns.
    virtual const std::string& get_path_separator() = 0;
    // cview_v1::get_rect passes the host window here. It passes null when the component or its
    // host is gone.
    virtual void get_screen_dimensions(void* window, int& width, int& height) = 0;
    virtual std::string get_common_directory() = 0;
    virtual bool list_dir(const std::string& path, std::vector<std::string>* dirs, std::vector<std::string>* files,
                          bool full_path) = 0;
    virtual double get_dpi_scale() = 0;
    // The destructor is virtual, so deleting through an iutils pointer runs the derived
    // destructor.
    virtual ~iutils() = default;

    // Reduces a bilingual text to one language; uses no state of the object.
    std::string translate_text(uint32_t language, const std::string& text) {
        // The kv1:: qualification is required. Unqualified, the name would find this member first,
        // which takes the same arguments, and the call would recurse forever.
        return kv1::translate_text(language, text);
    }
};

// Any change to the iutils methods must be matched here, because each one is overridden.
class cutils_mac : public iutils, public VSTGUI::PluginGUIEditor {
public:
    static constexpr const char* vendor_suite_name = "com.kestrova";
    static constexpr const char* application_suite_name = "com.kestrova.HuvolaFx";

    cutils_mac(const std::string& vendor_suite, const std::string& application_suite);
    // The destructor is declared here but defined elsewhere, where user_defaults is complete.
    ~cutils_mac() override;

    bool set_bytes(const std::string& key, const std::vector<uint8_t>& data) override;
    bool get_bytes(const std::string& key, std::vector<uint8_t>& data) override;
    bool del_bytes(const std::string& key) override;
    bool set_string(const std::string& key, const std::string& value) override;
    bool get_string(const std::string& key, std::string& value) override;
    bool set_vendor_bytes(const std::string& key, const std::vector<uint8_t>& data) override;
    bool get_vendor_bytes(const std::string& key, std::vector<uint8_t>& data) override;
    bool del_vendor_key(const std::string& key) override;
    bool set_vendor_uint32(const std::string& key, uint32_t value) override;
    bool get_vendor_uint32(const std::string& key, uint32_t& value) override;
    bool set_vendor_string(const std::string& key, const std::string& value) override;
    bool get_vendor_string(const std::string& key, std::string& value) override;
    std::string get_os_name_string() override;
    bool get_os_version_string(std::string& out) override;
    bool get_os_string(std::string& out) override;
    bool get_host_name(std::string& out) override;
    bool alert_box(void* parent, const std::string& title, const std::string& text,
                   const std::string& alternate) override;
    // False when the bundle is unknown, the resource is missing or unreadable.
    bool get_resource(const std::string& name, std::vector<uint8_t>& data) override;
    void open_url(const std::string& url) override;
    bool is_main_thread() override;
    // Creates the last component with mode 0755; the process umask is left alone.
    bool create_dir(const std::string& path) override;
    const std::string& get_path_separator() override;
    void get_screen_dimensions(void* window, int& width, int& height) override;
    std::string get_common_directory() override;
    bool list_dir(const std::string& path, std::vector<std::string>* dirs, std::vector<std::string>* files,
                  bool full_path) override;
    double get_dpi_scale() override;

private:
    // Each of these two objects is owned alone and is destroyed with the utilities object.
    std::unique_ptr<platform::macos::user_defaults> vendor;
    std::unique_ptr<platform::macos::user_defaults> application;
};

// The screen a window lies on most: index into the system's screen list and
// its size in points. Ties keep the earlier screen; no window, or one outside
// every screen, gives the main screen. Window placement and the editor's
// size share this rule so that both pick the same screen.
struct chosen_screen {
    // create_window passes this as the screen to place a new window on.
    int index = 0;
    // create_window centres a window by halving the difference between this size and the window's
    // size.
    double width = 0.0;
    double height = 0.0;
};
// create_window calls this with the parent window it was given, which may be null.
chosen_screen choose_screen(void* window);

// ---- string helpers ----

std::string lowercase(const std::string& s);
std::wstring lowercase(const std::wstring& s);
std::string uppercase(const std::string& s);
std::wstring uppercase(const std::wstring& s);
std::string remove(const std::string& s, char c);
std::wstring remove(const std::wstring& s, wchar_t c);
void ltrim(std::string& s);
void ltrim(std::wstring& s);
void rtrim(std::string& s);
void rtrim(std::wstring& s);
void trim(std::string& s);
void trim(std::wstring& s);
// The copy forms take their argument by value and return the result, so the caller's string is
// unchanged. The forms above take a reference and change the string in place.
std::string ltrim_copy(std::string s);
std::wstring ltrim_copy(std::wstring s);
std::string rtrim_copy(std::string s);
std::wstring rtrim_copy(std::wstring s);
std::string trim_copy(std::string s);
std::wstring trim_copy(std::wstring s);
std::vector<std::string> split(const std::string& s, char delimiter, unsigned int max_splits = 0);
std::vector<std::wstring> split(const std::wstring& s, wchar_t delimiter, unsigned int max_splits = 0);
std::string vec_to_string(const std::vector<uint8_t>& bytes);
unsigned int vec_to_uint(const std::vector<uint8_t>& bytes);
// Overloads pick by argument type: to_vec(5) calls the int version and to_vec(5u) the unsigned
// one.
std::vector<uint8_t> to_vec(const std::string& s);
std::vector<uint8_t> to_vec(unsigned int n);
std::vector<uint8_t> to_vec(int n);

}  // namespace kv1
