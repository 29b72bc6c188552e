// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/x_client.h"

#include <dlfcn.h>

#include <type_traits>

// Last: Xlib defines macros such as None, True and Success.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace testing_support {
namespace {

// Requests on windows that went away meanwhile fail; the test sees that in
// the results, not as the end of the process.
int IgnoreXError(Display*, XErrorEvent*) {
  return 0;
}

// Counts the zero bits below the mask's lowest set bit: 0xFF0000 gives 16. An empty mask gives 0
// instead of looping forever.
int Shift(unsigned long mask) {
  int s = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  return s;
}

}  // namespace

// The list is expanded twice, into Api's pointer members and into the lookups in Load, so a
// further libX11 function needs just one entry here.
#define TU_XLIB(X)         \
  X(XOpenDisplay)          \
  X(XCloseDisplay)         \
  X(XDefaultRootWindow)    \
  X(XInternAtom)           \
  X(XQueryTree)            \
  X(XGetWindowProperty)    \
  X(XGetWindowAttributes)  \
  X(XTranslateCoordinates) \
  X(XFetchName)            \
  X(XGetImage)             \
  X(XKeysymToKeycode)      \
  X(XStringToKeysym)       \
  X(XSetInputFocus)        \
  X(XSetErrorHandler)      \
  X(XWarpPointer)          \
  X(XSendEvent)            \
  X(XSync)                 \
  X(XFree)

struct XClient::Api {
  void* x11 = nullptr;
  void* xtst = nullptr;
#define TU_MEMBER(name) decltype(&::name) name = nullptr;
  TU_XLIB(TU_MEMBER)
#undef TU_MEMBER
  decltype(&::XTestFakeKeyEvent) FakeKey = nullptr;
  decltype(&::XTestFakeButtonEvent) FakeButton = nullptr;

  // Fills the pointers; they may be called only after this has returned true.
  bool Load(std::string& reason) {
    // Kept loaded to the end of the process: libX11 registers handlers.
    x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    xtst = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!x11 || !xtst) {
      reason = !x11 ? "libX11.so.6 cannot be loaded" : "libXtst.so.6 cannot be loaded";
      return false;
    }
    // A failed lookup does not stop the others; it leaves this false, and the reason then names no
    // particular function.
    bool all = true;
#define TU_LOAD(name)                                            \
  name = reinterpret_cast<decltype(&::name)>(dlsym(x11, #name)); \
  all = all && name;
    TU_XLIB(TU_LOAD)
#undef TU_LOAD
    FakeKey = reinterpret_cast<decltype(FakeKey)>(dlsym(xtst, "XTestFakeKeyEvent"));
    FakeButton = reinterpret_cast<decltype(FakeButton)>(dlsym(xtst, "XTestFakeButtonEvent"));
    if (!all || !FakeKey || !FakeButton) {
      reason = "libX11 or libXtst lacks a function";
      return false;
    }
    return true;
  }
};

// A failure at any step leaves display_ null, which is what ok() tests; the window and key methods
// need ok() to be true. The error handler is set for the whole process and before connecting,
// because Xlib's default one ends the process.
XClient::XClient(const std::string& display) : x_(std::make_unique<Api>()) {
  if (!x_->Load(reason_)) return;
  x_->XSetErrorHandler(IgnoreXError);
  display_ = x_->XOpenDisplay(display.c_str());
  if (!display_) reason_ = "cannot connect to " + display;
}

XClient::~XClient() {
  if (display_) x_->XCloseDisplay(static_cast<Display*>(display_));
}

unsigned long XClient::Root() {
  return x_->XDefaultRootWindow(static_cast<Display*>(display_));
}

// Looks only at the root's direct children. The first mapped match ends the search; otherwise the
// first unmapped match is returned.
unsigned long XClient::WindowOfPid(pid_t pid) {
  Display* d = static_cast<Display*>(display_);
  // True means the atom is not created: if no client has ever named it, no window can carry the
  // property.
  const Atom net_wm_pid = x_->XInternAtom(d, "_NET_WM_PID", True);
  if (net_wm_pid == None) return 0;
  Window root_return, parent_return, *children = nullptr;
  unsigned int count = 0;
  if (!x_->XQueryTree(d, Root(), &root_return, &parent_return, &children, &count)) return 0;
  // Of several (Wine gives a process an input-method window too), the one
  // that is mapped.
  Window found = 0, unmapped = 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    // Asks for one 32-bit item. Xlib hands format 32 data over as an array of long, even where
    // long has 64 bits, hence the cast below.
    if (x_->XGetWindowProperty(d, children[i], net_wm_pid, 0, 1, False, XA_CARDINAL, &type, &format,
                               &items, &after, &data) == Success &&
        data && items == 1 && format == 32) {
      if (pid_t(*reinterpret_cast<unsigned long*>(data)) == pid) {
        if (Viewable(children[i])) {
          found = children[i];
        } else if (!unmapped) {
          unmapped = children[i];
        }
      }
    }
    // Xlib may allocate a buffer even for a property that fails the checks above, so it is freed
    // on each pass.
    if (data) x_->XFree(data);
  }
  if (children) x_->XFree(children);
  return found ? found : unmapped;
}

std::optional<WindowGeometry> XClient::Geometry(unsigned long window) {
  Display* d = static_cast<Display*>(display_);
  XWindowAttributes a;
  if (!x_->XGetWindowAttributes(d, window, &a)) return std::nullopt;
  int x = 0, y = 0;
  Window child;
  // The attributes give a position relative to the parent, so the window's own origin is
  // translated to the root instead. The window can vanish between the two requests, so both are
  // checked.
  if (!x_->XTranslateCoordinates(d, window, Root(), 0, 0, &x, &y, &child)) return std::nullopt;
  return WindowGeometry{x, y, a.width, a.height};
}

bool XClient::Viewable(unsigned long window) {
  XWindowAttributes a;
  return x_->XGetWindowAttributes(static_cast<Display*>(display_), window, &a) &&
         a.map_state == IsViewable;
}

WindowGeometry XClient::Screen() {
  return Geometry(Root()).value_or(WindowGeometry{});
}

std::string XClient::Name(unsigned long window) {
  char* name = nullptr;
  std::string result;
  if (x_->XFetchName(static_cast<Display*>(display_), window, &name) && name) {
    result = name;
    x_->XFree(name);
  }
  return result;
}

bool XClient::Capture(unsigned long window, Picture& out) {
  Display* d = static_cast<Display*>(display_);
  XWindowAttributes a;
  // XGetImage fails on a window that is not viewable, so that is ruled out first.
  if (!x_->XGetWindowAttributes(d, window, &a) || a.map_state != IsViewable) return false;
  XImage* image =
      x_->XGetImage(d, window, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
  if (!image) return false;
  const int rs = Shift(image->red_mask), gs = Shift(image->green_mask),
            bs = Shift(image->blue_mask);
  // Shifted down, each mask is also its channel's largest value: 0xF800 with shift 11 becomes 31.
  const unsigned long rm = image->red_mask >> rs, gm = image->green_mask >> gs,
                      bm = image->blue_mask >> bs;
  out.width = a.width;
  out.height = a.height;
  // Rows are packed without padding, three bytes a pixel, so pixel (x, y) starts at (y * width +
  // x) * 3.
  out.rgb.resize(size_t(a.width) * size_t(a.height) * 3);
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      // The image carries its own function pointers, so reading and destroying it need no entry in
      // TU_XLIB.
      const unsigned long p = image->f.get_pixel(image, x, y);
      uint8_t* o = &out.rgb[(size_t(y) * size_t(a.width) + size_t(x)) * 3];
      // Stretches the channel to 0..255: of 5 bits, 31 gives 255 and 16 gives 16 * 255 / 31 = 131.
      // A channel without a mask gives 0, the divisor 1 avoiding a division by zero.
      o[0] = uint8_t(((p >> rs) & rm) * 255 / (rm ? rm : 1));
      o[1] = uint8_t(((p >> gs) & gm) * 255 / (gm ? gm : 1));
      o[2] = uint8_t(((p >> bs) & bm) * 255 / (bm ? bm : 1));
    }
  }
  image->f.destroy_image(image);
  return true;
}

void XClient::Focus(unsigned long window) {
  Display* d = static_cast<Display*>(display_);
  x_->XSetInputFocus(d, window, RevertToParent, CurrentTime);
  Sync();
}

// Returns 0 both for an unknown name and for a keysym the current layout has on no key. Modifiers
// are not worked out: "A" and "a" usually share a key, so a caller wanting the capital must hold
// Shift itself.
unsigned XClient::KeycodeOf(const std::string& keysym) {
  const KeySym sym = x_->XStringToKeysym(keysym.c_str());
  return sym == NoSymbol ? 0 : x_->XKeysymToKeycode(static_cast<Display*>(display_), sym);
}

// All names are resolved before the first press, so an unknown one returns false with no key sent
// and none left down.
bool XClient::Type(const std::vector<std::string>& keysyms) {
  Display* d = static_cast<Display*>(display_);
  std::vector<KeyCode> codes;
  for (const std::string& name : keysyms) {
    const KeyCode code = KeyCode(KeycodeOf(name));
    if (code == 0) return false;
    codes.push_back(code);
  }
  for (KeyCode c : codes) x_->FakeKey(d, c, True, CurrentTime);
  for (auto c = codes.rbegin(); c != codes.rend(); ++c) x_->FakeKey(d, *c, False, CurrentTime);
  Sync();
  return true;
}

bool XClient::Press(const std::string& keysym) {
  return FakeKeysym(keysym, true);
}

bool XClient::Release(const std::string& keysym) {
  return FakeKeysym(keysym, false);
}

bool XClient::FakeKeysym(const std::string& keysym, bool down) {
  const unsigned code = KeycodeOf(keysym);
  // Code 0 stops the evaluation here, so no event is sent for a key that was not found.
  const bool ok = code != 0 && x_->FakeKey(static_cast<Display*>(display_), code,
                                           down ? True : False, CurrentTime);
  Sync();
  return ok;
}

bool XClient::TypeKeycode(unsigned keycode, const std::vector<unsigned>& held) {
  Display* d = static_cast<Display*>(display_);
  bool ok = true;
  // The call stands before "&& ok" so that it is made even after an earlier failure; otherwise the
  // releases below could be skipped and keys stay down.
  for (unsigned k : held) ok = x_->FakeKey(d, k, True, CurrentTime) && ok;
  ok = x_->FakeKey(d, keycode, True, CurrentTime) && ok;
  ok = x_->FakeKey(d, keycode, False, CurrentTime) && ok;
  for (auto k = held.rbegin(); k != held.rend(); ++k)
    ok = x_->FakeKey(d, *k, False, CurrentTime) && ok;
  Sync();
  return ok;
}

bool XClient::Click(unsigned long window) {
  Display* d = static_cast<Display*>(display_);
  const std::optional<WindowGeometry> g = Geometry(window);
  if (!g) return false;
  // With None as source window the move is unconditional, and the target is in root coordinates: x
  // 100 and width 641 give 420. The click goes to whatever window is under that point, so one
  // lying in front would get it.
  x_->XWarpPointer(d, None, Root(), 0, 0, 0, 0, g->x + g->w / 2, g->y + g->h / 2);
  x_->FakeButton(d, 1, True, CurrentTime);
  x_->FakeButton(d, 1, False, CurrentTime);
  Sync();
  return true;
}

// This is only a request: the program decides what to do with it, so the window may still exist on
// return.
void XClient::Close(unsigned long window) {
  Display* d = static_cast<Display*>(display_);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = x_->XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(x_->XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the event goes to the client that created the window.
  x_->XSendEvent(d, window, False, NoEventMask, &e);
  Sync();
}

void XClient::Sync() {
  // False keeps events already queued. The round trip also brings in pending errors, which reach
  // IgnoreXError before this returns.
  x_->XSync(static_cast<Display*>(display_), False);
}

}  // namespace testing_support
