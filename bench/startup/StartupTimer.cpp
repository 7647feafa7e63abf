// Starts a program and prints two figures in milliseconds: until a window with the given title
// is mapped (viewable) on the X display, and until that window's content last changed before it
// stayed the same for 300 ms (the window is drawn). Then kills the program, so that nothing it
// does at its end (such as signing out over the network) happens.
//   StartupTimer TITLE PROGRAM [ARGS...]
// Exit code 0 when the window appeared, 1 when it did not within 30 s or the program ended.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
// The title as raw bytes of _NET_WM_NAME or WM_NAME, whatever their type (JUCE writes WM_NAME
// as UTF8_STRING, which XFetchName does not return).
std::string windowName (Display* display, Window window)
{
    static const Atom names[] = { XInternAtom (display, "_NET_WM_NAME", False), XA_WM_NAME };

    for (auto property : names)
    {
        Atom type;
        int format;
        unsigned long count, remaining;
        unsigned char* data = nullptr;
        std::string name;

        if (XGetWindowProperty (display, window, property, 0, 1024, False, AnyPropertyType, &type, &format, &count, &remaining, &data) == Success
            && data != nullptr && format == 8)
            name.assign (reinterpret_cast<char*> (data), count);

        if (data != nullptr)
            XFree (data);

        if (! name.empty())
            return name;
    }

    return {};
}

// Searches the whole window tree for a viewable window with this title.
Window findViewable (Display* display, Window window, const std::string& title)
{
    XWindowAttributes attributes;

    if (XGetWindowAttributes (display, window, &attributes) && attributes.map_state == IsViewable && windowName (display, window) == title)
        return window;

    Window root, parent, *children = nullptr;
    unsigned int count = 0;

    if (! XQueryTree (display, window, &root, &parent, &children, &count))
        return 0;

    Window found = 0;

    for (unsigned int i = 0; i < count && ! found; ++i)
        found = findViewable (display, children[i], title);

    if (children != nullptr)
        XFree (children);

    return found;
}

// A hash of the window's content, or 0 when it cannot be read.
size_t contentHash (Display* display, Window window)
{
    XWindowAttributes attributes;

    if (! XGetWindowAttributes (display, window, &attributes))
        return 0;

    XImage* image = XGetImage (display, window, 0, 0, (unsigned int) attributes.width, (unsigned int) attributes.height, AllPlanes, ZPixmap);

    if (image == nullptr)
        return 0;

    const auto hash = std::hash<std::string_view>() (std::string_view (image->data, (size_t) image->bytes_per_line * (size_t) image->height));
    XDestroyImage (image);
    return hash;
}

double millisecondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

int ignoreErrors (Display*, XErrorEvent*)
{
    return 0; // windows come and go while the tree is walked
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: %s TITLE PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }

    Display* display = XOpenDisplay (nullptr);

    if (display == nullptr)
    {
        std::fprintf (stderr, "no X display\n");
        return 1;
    }

    XSetErrorHandler (ignoreErrors);
    const std::string title = argv[1];
    const auto start = std::chrono::steady_clock::now();
    pid_t pid;

    if (posix_spawn (&pid, argv[2], nullptr, nullptr, argv + 2, environ) != 0)
    {
        std::perror ("posix_spawn");
        return 1;
    }

    Window shown = 0;
    int status = 0;
    bool ended = false;

    while (std::chrono::steady_clock::now() - start < std::chrono::seconds (30))
    {
        if ((shown = findViewable (display, DefaultRootWindow (display), title)) != 0)
            break;

        if (waitpid (pid, &status, WNOHANG) == pid)
        {
            ended = true;
            break;
        }

        std::this_thread::sleep_for (std::chrono::microseconds (500));
    }

    const double mapped = millisecondsSince (start);
    double drawn = mapped;

    if (shown != 0)
    {
        size_t lastHash = 0;
        auto lastChange = std::chrono::steady_clock::now();

        while (std::chrono::steady_clock::now() - lastChange < std::chrono::milliseconds (300))
        {
            if (waitpid (pid, &status, WNOHANG) == pid)
            {
                ended = true;
                break;
            }

            if (auto hash = contentHash (display, shown); hash != lastHash)
            {
                lastHash = hash;
                lastChange = std::chrono::steady_clock::now();
                drawn = millisecondsSince (start);
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    if (! ended)
    {
        kill (pid, SIGKILL);
        waitpid (pid, &status, 0);
    }

    XCloseDisplay (display);

    if (! shown)
    {
        std::fprintf (stderr, "%s: no window titled \"%s\"%s\n", argv[2], title.c_str(), ended ? " (the program ended)" : "");
        return 1;
    }

    std::printf ("%.2f %.2f\n", mapped, drawn);
    return 0;
}
