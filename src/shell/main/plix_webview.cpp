/*
** plix-webview: the page child of a web view. The GUI library's web-browser component starts it with its two
** pipe ends (and a user agent); it shows the page in a GTK window that the application embeds, and runs until
** the application says "quit" or its pipe closes. It holds nothing of the system but the library.
*/
namespace juce {
int juce_gtkWebkitMain(int argc, const char *argv[]);
}

int main(int argc, char *argv[])
{
    // The library's own child arguments: the program, a marker, the pipe to read, the pipe to write.
    if (argc < 4)
        return 2;
    return juce::juce_gtkWebkitMain(argc, const_cast<const char **>(argv));
}
