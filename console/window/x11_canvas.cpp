#include "console/window/x11_canvas.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <cstdlib>

namespace dravik {
namespace {

// An attach that the server refuses (a remote display, say) is reported as
// an X error; it is caught here rather than ending the program.
bool attachFailed = false;

int noteAttachError(Display*, XErrorEvent*) {
    attachFailed = true;
    return 0;
}

// The pixel value of 0xRRGGBB in a true-colour visual.
unsigned long pixelFor(const Visual& visual, std::uint32_t rgb) {
    auto channel = [](unsigned long mask, unsigned value) {
        const int shift = std::countr_zero(mask);
        return (value * (mask >> shift) / 255) << shift;
    };
    return channel(visual.red_mask, rgb >> 16 & 0xFF) |
           channel(visual.green_mask, rgb >> 8 & 0xFF) | channel(visual.blue_mask, rgb & 0xFF);
}

}  // namespace

std::unique_ptr<X11Canvas> X11Canvas::open(Display* display, ::Window window, int columns,
                                           int rows) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return nullptr;
    // A direct-colour visual is taken as a true-colour one, as SDL takes it:
    // its colour maps start out as the identity.
    const int visualClass = attributes.visual->c_class;
    if (visualClass != TrueColor && visualClass != DirectColor) return nullptr;
    std::unique_ptr<X11Canvas> canvas(new X11Canvas(display, window, columns, rows));
    if (!canvas->makeImage(attributes)) return nullptr;
    return canvas;
}

X11Canvas::X11Canvas(Display* display, ::Window window, int columns, int rows)
    : CellCanvas(columns, rows),
      display_(display),
      window_(window),
      width_(columns * glyphWidth),
      height_(rows * glyphHeight) {}

bool X11Canvas::makeImage(const XWindowAttributes& attributes) {
    Visual* visual = attributes.visual;
    const int depth = attributes.depth;
    if (XShmQueryExtension(display_)) {
        image_ =
            XShmCreateImage(display_, visual, depth, ZPixmap, nullptr, &shm_, width_, height_);
        if (image_) {
            shm_.shmid =
                shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * height_,
                       IPC_CREAT | 0600);
            shm_.shmaddr = shm_.shmid < 0 ? reinterpret_cast<char*>(-1)
                                          : static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
            if (shm_.shmaddr != reinterpret_cast<char*>(-1)) {
                image_->data = shm_.shmaddr;
                shm_.readOnly = False;
                attachFailed = false;
                XSync(display_, False);
                const auto previous = XSetErrorHandler(noteAttachError);
                XShmAttach(display_, &shm_);
                XSync(display_, False);
                XSetErrorHandler(previous);
                shared_ = !attachFailed;
            }
            // Once both sides hold it, the segment goes when the last lets go.
            if (shm_.shmid >= 0) shmctl(shm_.shmid, IPC_RMID, nullptr);
            if (!shared_) {
                if (shm_.shmaddr != reinterpret_cast<char*>(-1)) shmdt(shm_.shmaddr);
                image_->data = nullptr;
                XDestroyImage(image_);
                image_ = nullptr;
            }
        }
    }
    if (!image_) {
        // Without shared memory the pixels travel in the requests themselves.
        image_ =
            XCreateImage(display_, visual, depth, ZPixmap, 0, nullptr, width_, height_, 32, 0);
        if (!image_) return false;
        image_->data = static_cast<char*>(
            std::calloc(static_cast<std::size_t>(image_->bytes_per_line), height_));
        if (!image_->data) return false;
    }
    prefault(image_->data, static_cast<std::size_t>(image_->bytes_per_line) * height_);
    for (std::size_t i = 0; i < vgaPalette.size(); ++i)
        pixelOf_[i] = static_cast<Uint32>(pixelFor(*visual, vgaPalette[i]));
    gc_ = XCreateGC(display_, window_, 0, nullptr);
    // Beyond the screen a larger window is black, drawn by the server itself.
    XSetWindowBackground(display_, window_, pixelOf_[0]);
    return true;
}

X11Canvas::~X11Canvas() {
    if (gc_) XFreeGC(display_, gc_);
    if (!image_) return;
    if (shared_) {
        XShmDetach(display_, &shm_);
        shmdt(shm_.shmaddr);
        image_->data = nullptr;
    }
    XDestroyImage(image_);
}

// The image holds the cells only, whatever the window's size: the server
// shows what fits of it.
bool X11Canvas::attach() {
    XClearWindow(display_, window_);
    useFrame({reinterpret_cast<Uint8*>(image_->data), image_->bytes_per_line, width_, height_,
              image_->bits_per_pixel / 8, image_->byte_order == MSBFirst},
             pixelOf_);
    return true;
}

void X11Canvas::showRects(const SDL_Rect* rects, int count) {
    for (int i = 0; i < count; ++i) put(rects[i].x, rects[i].y, rects[i].w, rects[i].h);
}

void X11Canvas::showAll() { put(0, 0, width_, height_); }

// Only queued: the loop, or SDL reading its next events, sends it.
void X11Canvas::put(int x, int y, int width, int height) {
    if (shared_) {
        XShmPutImage(display_, window_, gc_, image_, x, y, x, y, width, height, False);
    } else {
        XPutImage(display_, window_, gc_, image_, x, y, x, y, width, height);
    }
}

}  // namespace dravik
