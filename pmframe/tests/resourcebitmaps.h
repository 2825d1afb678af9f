#pragma once

// A bitmap loader of the tests' own in place of the layer's: it reads the same bitmap resources
// and counts the loads; the layer's loader comes back with the object's end.

#include <string>

#include "platform/gpilayer.h"
#include "platform/pmgpi.h"
#include "platform/resource.h"
#include "pmframe/tests/testsupport.h"

struct ResourceBitmaps {
    int loads = 0;
    testsupport::TempDir dir{"bitmaps"};
    ResourceBitmaps() {
        gpiSetBitmapLoader([this](HMODULE module, ULONG id, LONG cx, LONG cy) -> HBITMAP {
            const ResImage* image = resFindImage(module, ResImageKind::Bitmap, id);
            if (!image) return NULLHANDLE;
            ++loads;
            const std::string file = dir.file("bitmap.png");
            testsupport::writeFile(
                file,
                std::string(reinterpret_cast<const char*>(image->png.data()), image->png.size()));
            return gpiBitmapFromPng(file, cx, cy);
        });
    }
    ~ResourceBitmaps() { gpiSetBitmapLoader(nullptr); }
    ResourceBitmaps(const ResourceBitmaps&) = delete;
    ResourceBitmaps& operator=(const ResourceBitmaps&) = delete;
};
