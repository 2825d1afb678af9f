#pragma once

// The lock that guards an experiment's datasets, their names and display flags: the experiment
// window's mutex, requested with an indefinite wait. It counts nested requests of one thread, so
// an operation may take it again inside a caller that already holds it.
class DatasetLock {
public:
    virtual ~DatasetLock() = default;
    virtual void lock() = 0;
    virtual void unlock() = 0;
};

// Holds a lock for the lifetime of the object; a null lock holds nothing.
class LockHold {
public:
    explicit LockHold(DatasetLock* lock) : lock_(lock) {
        if (lock_) lock_->lock();
    }
    ~LockHold() {
        if (lock_) lock_->unlock();
    }
    LockHold(const LockHold&) = delete;
    LockHold& operator=(const LockHold&) = delete;

private:
    DatasetLock* lock_;
};
