/*
 * Turns one remembered experiment window into a stream record and back. write puts the four
 * rectangle fields, then the file name, then the read-only byte, and read takes them back in that
 * same order, so the two must change together. Building a record from an experiment uses the
 * window layer's frame of its window over the experiment's remembered rectangle when that frame
 * can be had.
 */
#include "shell/expwininirec.h"

#include "core/experiment.h"
#include "foundation/classregistry.h"
#include "foundation/objstream.h"

BaseObj* readWholeItem(ObjStream& s) {
    BaseObj* item = s.readObject();
    // A half-read object is deleted, so no caller keeps fields that the stream failed to fill.
    if (item && s.status != ObjStream::Good) {
        delete item;
        return nullptr;
    }
    return item;
}

void writeRect(ObjStream& s, const WindowRect& r) {
    s.put(r.xLeft);
    s.put(r.yBottom);
    s.put(r.xRight);
    s.put(r.yTop);
}

void readRect(ObjStream& s, WindowRect& r) {
    s.get(r.xLeft);
    s.get(r.yBottom);
    s.get(r.xRight);
    s.get(r.yTop);
}

ExpWinIniRec::ExpWinIniRec() : fileName("") {}

ExpWinIniRec::ExpWinIniRec(const char* name, const WindowRect& frame, bool isReadOnly)
    : fileName(name), rect(frame), readOnly(isReadOnly ? 1 : 0) {
    fileName.shrink();
}

ExpWinIniRec::ExpWinIniRec(const Experiment& experiment)
    : ExpWinIniRec(experiment.name.text(), experiment.windowRect, experiment.readOnly != 0) {
    WindowRect frame;
    if (experiment.window && coreUi().frameRect(experiment.window, frame)) rect = frame;
}

ObjStream& ExpWinIniRec::read(ObjStream& s) {
    readRect(s, rect);
    fileName.read(s);
    s.get(readOnly);
    return s;
}

ObjStream& ExpWinIniRec::write(ObjStream& s) const {
    writeRect(s, rect);
    fileName.write(s);
    s.put(readOnly);
    return s;
}

BaseObj* ExpWinIniRec::newFromStream(ObjStream& s) {
    return streamFactory<ExpWinIniRec>(s);
}
