// The one place of this test program that tells LeakSanitizer which leaks
// are the font library's own: it keeps its configuration cache until exit;
// and on a real X display the message bus library's, which keeps what it
// read of the session until exit.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
