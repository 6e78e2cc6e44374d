// The one place of this test program that tells LeakSanitizer which leaks
// are the font library's own: it keeps its configuration cache until exit.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
