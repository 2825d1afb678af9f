#include "pmframe/sysobj.h"

#include "foundation/classregistry.h"
#include "foundation/objstream.h"
#include "pmframe/structobj.h"

namespace {
// A chain stored as the object of another chain's node nests the readers; real stores never do,
// so a file nesting them deeper than this is refused before it exhausts the stack.
constexpr int MaxNesting = 64;

// One tagged object: null for id 0; an id that no class is registered under fails the stream
// (also while the registry is empty, where the stream's own reader would misread the rest).
std::unique_ptr<BaseObj> readTagged(ObjStream& s) {
    int32_t id = 0;
    s.get(id);
    if (s.status != ObjStream::Good || id == 0) return nullptr;
    if (!findClass(id)) {
        s.status = ObjStream::ReadFailed;
        return nullptr;
    }
    return std::unique_ptr<BaseObj>(s.createObject(id));
}
} // namespace

SysObj::SysObj(int32_t key, BaseObj* object) {
    std::unique_ptr<BaseObj> owned(object);
    if (key <= 0) return;
    key_ = key;
    object_ = std::move(owned);
    next_ = std::make_unique<SysObj>();
}

SysObj::SysObj(const SysObj& other) : BaseObj(other) {
    SysObj* to = this;
    for (const SysObj* from = &other; from; from = from->next_.get()) {
        to->key_ = from->key_;
        if (from->object_) to->object_.reset(from->object_->clone());
        if (!from->next_) break;
        to->next_ = std::make_unique<SysObj>();
        to = to->next_.get();
    }
}

SysObj::~SysObj() {
    clear();
}

void SysObj::clear() {
    object_.reset();
    key_ = 0;
    // One node at a time: a recursive destruction of a long chain would exhaust the stack.
    std::unique_ptr<SysObj> rest = std::move(next_);
    while (rest) rest = std::move(rest->next_);
}

ObjStream& SysObj::read(ObjStream& s) {
    ObjStream::NestedRead nesting(s, MaxNesting);
    clear();
    if (nesting.tooDeep()) return s;
    SysObj* node = this;
    while (s.status == ObjStream::Good) {
        s.get(node->key_);
        if (s.status != ObjStream::Good || node->isEnd()) break;
        node->object_ = readTagged(s);
        int32_t nextId = 0;
        s.get(nextId);
        if (s.status != ObjStream::Good) break;
        // Only a chain node can follow; anything else (none included) is a damaged store.
        if (nextId != ClassId || !findClass(ClassId)) {
            s.status = ObjStream::ReadFailed;
            break;
        }
        node->next_ = std::make_unique<SysObj>();
        node = node->next_.get();
    }
    if (s.status != ObjStream::Good) clear();
    return s;
}

ObjStream& SysObj::write(ObjStream& s) const {
    for (const SysObj* node = this; node && s.status == ObjStream::Good; node = node->next_.get()) {
        s.put(node->key_);
        if (node->isEnd()) break;
        s.writeObject(node->object_.get());
        if (!findClass(ClassId)) {
            s.status = ObjStream::WriteUnregistered;
            break;
        }
        s.put(ClassId);
        // Every keyed node has a next one; should one lack it, the chain still ends readable.
        if (!node->next_) s.put(int32_t{0});
    }
    return s;
}

BaseObj* SysObj::newFromStream(ObjStream& s) {
    auto* node = new SysObj();
    node->read(s);
    return node;
}

const SysObj* SysObj::find(int32_t key) const {
    if (key <= 0) return nullptr;
    for (const SysObj* node = this; node && !node->isEnd(); node = node->next_.get())
        if (node->key_ == key) return node;
    return nullptr;
}

int SysObj::count() const {
    int n = 0;
    for (const SysObj* node = this; node && !node->isEnd(); node = node->next_.get()) ++n;
    return n;
}

std::unique_ptr<BaseObj> SysObj::get(int32_t key) const {
    const SysObj* node = find(key);
    if (!node || !node->object_) return nullptr;
    return std::unique_ptr<BaseObj>(node->object_->clone());
}

bool SysObj::load(int32_t key, BaseObj& into) const {
    const SysObj* node = find(key);
    if (!node || !node->object_) return false;
    // The fields of another class would be misread into the target.
    if (node->object_->classId() != into.classId()) return false;
    ObjMStream fields;
    node->object_->write(fields);
    if (fields.status != ObjStream::Good) return false;
    fields.stream().seekg(0);
    into.read(fields);
    return fields.status == ObjStream::Good;
}

bool SysObj::store(int32_t key, std::unique_ptr<BaseObj> object) {
    if (key <= 0 || !object) return false;
    SysObj* node = this;
    while (!node->isEnd() && node->key_ != key) {
        if (!node->next_) node->next_ = std::make_unique<SysObj>();
        node = node->next_.get();
    }
    if (node->isEnd()) {
        node->key_ = key;
        node->next_ = std::make_unique<SysObj>();
    }
    node->object_ = std::move(object);
    return true;
}

bool SysObj::put(int32_t key, const BaseObj& object) {
    // An object without a class id would be written as none and silently lost with the file.
    if (object.classId() == 0) return false;
    return store(key, std::unique_ptr<BaseObj>(object.clone()));
}

bool SysObj::putBytes(int32_t key, const void* data, int32_t size) {
    return store(key, std::make_unique<StructObj>(data, size));
}

const uint8_t* SysObj::bytes(int32_t key) const {
    const SysObj* node = find(key);
    const auto* block = node ? dynamic_cast<const StructObj*>(node->object_.get()) : nullptr;
    return block ? block->data() : nullptr;
}

int32_t SysObj::byteCount(int32_t key) const {
    const SysObj* node = find(key);
    const auto* block = node ? dynamic_cast<const StructObj*>(node->object_.get()) : nullptr;
    return block ? block->size() : -1;
}
