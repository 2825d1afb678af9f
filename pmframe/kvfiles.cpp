/*
 * Builds a directory's file list filtered by extension switches. The constructor sizes the switch
 * bits to the extension count, sets the pattern and attribute mask, then fills the list; accept is
 * the filter override. setEnabled replaces the switches from a bit list and then deletes that
 * list.
 */
#include "pmframe/kvfiles.h"

#include <cctype>
#include <string>

namespace {

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

KvFiles::KvFiles(const char* directory, Stringcol* extensions)
    : FileList(patternFor(directory).text(), false, false), extensions_(extensions),
      enabled_(
          static_cast<uint32_t>(extensions && extensions->count() > 0 ? extensions->count() : 1)) {
    enabled_.clearAll(false);
    // The directory attribute in the mask keeps subdirectories in the list.
    setAttributeMask(FileAttr::Directory);
    fill();
}

Str KvFiles::patternFor(const char* directory) {
    return filePatternIn(directory, "*.*");
}

bool KvFiles::accept(const DirEntry& entry) const {
    if (!extensions_ || entry.name == "." || entry.name == "..") return false;
    const std::string name = upper(entry.name);
    // Example: "data.tar.gz" becomes "DATA.TAR.GZ" and gives the extension "GZ". A name without a
    // dot has no extension of its own and can only match "*".
    const std::size_t dot = name.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    // The first equal text decides, even when a later equal one is switched on.
    int all = -1;
    int own = -1;
    // The loop stops once both the "*" entry and the name's own entry have been found.
    for (int i = 0; i < extensions_->count() && (all < 0 || own < 0); ++i) {
        const char* text = extensions_->textAt(i);
        if (!text) continue;
        const std::string listed = upper(text);
        if (all < 0 && listed == "*") all = i;
        if (own < 0 && dot != std::string::npos && listed == extension) own = i;
    }
    if (all >= 0 && enabled_.test(static_cast<uint32_t>(all))) return true;
    return own >= 0 && enabled_.test(static_cast<uint32_t>(own));
}

void KvFiles::setEnabled(Bitlist* flags) {
    if (!flags) return;
    enabled_.copyBits(*flags);
    delete flags;
}
