// GTK, GLib and WebKitGTK keep caches and type data for the whole process and never free them;
// the leak checker is told so, so that only our own leaks fail a test.

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libgtk-3\n"
           "leak:libgdk-3\n"
           "leak:libglib-2.0\n"
           "leak:libgobject-2.0\n"
           "leak:libgio-2.0\n"
           "leak:libpango\n"
           "leak:libcairo\n"
           "leak:libharfbuzz\n"
           "leak:libfontconfig\n"
           "leak:libatk\n"
           "leak:libatspi\n"
           "leak:libepoxy\n"
           "leak:libwebkit2gtk\n"
           "leak:libjavascriptcoregtk\n"
           "leak:libsoup\n"
           "leak:libgdk_pixbuf\n"
           "leak:libdbus\n"
           "leak:libX11\n"
           "leak:libxcb\n";
}
