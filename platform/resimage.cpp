// The image resources: bitmaps for GpiLoadBitmap and pointers for WinLoadPointer, made from the
// PNG files the resource tables embed.

#include <map>
#include <mutex>

#include "platform/gpilayer.h"
#include "platform/pmframewin.h"
#include "platform/resource.h"
#include "platform/winmgr.h"

namespace {

// Finds the embedded PNG of this kind and id and decodes it at cx by cy. Answers NULLHANDLE when
// no such image is registered.
HBITMAP imageBitmap(HMODULE hmod, ResImageKind kind, ULONG id, LONG cx, LONG cy) {
    const ResImage* image = resFindImage(hmod, kind, id);
    if (!image) return NULLHANDLE;
    return gpiBitmapFromPngData(image->png.data(), image->png.size(), cx, cy);
}

// Loaded pointers: handles of their own (clear of the system pointers'), each with its image.
struct Pointers {
    std::mutex lock;
    // Each WinLoadPointer takes the current value and adds one. Handles freed by WinDestroyPointer
    // are not handed out again.
    HPOINTER next = 0x7000;
    // Each loaded pointer handle mapped to its bitmap. pointerImage reads it, and
    // WinDestroyPointer removes the entry and deletes the bitmap.
    std::map<HPOINTER, HBITMAP> images;
};

Pointers& pointers() {
    static Pointers p;
    return p;
}

} // namespace

namespace kvwin {

void installResourceImages() {
    // After this call, GpiLoadBitmap's default loader reads Bitmap-kind images of the module.
    gpiSetDefaultBitmapLoader([](HMODULE hmod, ULONG id, LONG cx, LONG cy) {
        return imageBitmap(hmod, ResImageKind::Bitmap, id, cx, cy);
    });
}

HBITMAP loadIconImage(HMODULE hmod, ULONG id, LONG cx, LONG cy) {
    HBITMAP image = imageBitmap(hmod, ResImageKind::Icon, id, cx, cy);
    // Tries the icon first and falls back to a pointer image with the same id.
    return image ? image : imageBitmap(hmod, ResImageKind::Pointer, id, cx, cy);
}

HBITMAP pointerImage(HPOINTER hptr) {
    Pointers& p = pointers();
    std::lock_guard<std::mutex> g(p.lock);
    auto it = p.images.find(hptr);
    return it == p.images.end() ? NULLHANDLE : it->second;
}

} // namespace kvwin

HPOINTER WinLoadPointer(HWND, HMODULE hmod, ULONG idres) {
    // Tries the pointer first and then the icon, both with cx and cy of 0.
    HBITMAP image = imageBitmap(hmod, ResImageKind::Pointer, idres, 0, 0);
    if (!image) image = imageBitmap(hmod, ResImageKind::Icon, idres, 0, 0);
    if (!image) {
        kvwin::setError(PMERR_RESOURCE_NOT_FOUND);
        return 0;
    }
    Pointers& p = pointers();
    std::lock_guard<std::mutex> g(p.lock);
    // The handle is taken and stored under one lock, so concurrent loads get distinct handles.
    const HPOINTER h = p.next++;
    p.images.emplace(h, image);
    return h;
}

BOOL WinDestroyPointer(HPOINTER hptr) {
    HBITMAP image = NULLHANDLE;
    {
        Pointers& p = pointers();
        std::lock_guard<std::mutex> g(p.lock);
        auto it = p.images.find(hptr);
        if (it == p.images.end()) {
            kvwin::setError(PMERR_INVALID_PARAMETER);
            return FALSE;
        }
        image = it->second;
        p.images.erase(it);
    }
    // The bitmap is deleted after the lock is released, so GpiDeleteBitmap never runs while the
    // pointer lock is held.
    GpiDeleteBitmap(image);
    return TRUE;
}
