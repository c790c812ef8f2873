#pragma once
// Worker threads and named recursive locks.
//
// A VexThread is a worker object whose Entry() runs on a joinable toolkit
// thread; deleting the object waits for Entry() to return. Pausing and
// stopping are cooperative: the worker calls TestDestroy() at its check
// points, which blocks while the thread is paused, and reads stop flags of
// its owner's at the same points.
//
// Joining must happen while the subclass is still whole: once its destructor
// has run, its members are gone and Entry() is no longer its own. Workers
// made with new (also through std::unique_ptr) need nothing for that: a
// delete joins before any destructor runs. A worker that is destroyed any
// other way (a member, a local, or made by std::make_shared, which destroys
// without delete) calls Join() from its own destructor.
// Start() returns only once the new thread is under way, which keeps the
// time in which such a worker could be torn down before its Entry() is
// called as short as it can be; joining in the destructor closes it.
// Derive from VexThread as the first base class: g++ takes the delete of a
// worker at an offset for a bad free and, with -Werror, refuses to build it.
//
// A VexThreadLock costs nothing until the first thread starts: before that
// there is only one thread, so locking does nothing. The first Start()
// switches threading on and gives every existing lock its mutex; locks made
// later get theirs at once. DisableThreads() at exit switches them off again.
#include <atomic>
#include <cstddef>
#include <memory>
#include <new>

namespace vex {

class ThreadImpl;
class VexThreadLock;

class VexThread {
public:
    VexThread();
    virtual ~VexThread();
    VexThread(const VexThread&) = delete;
    VexThread& operator=(const VexThread&) = delete;

    // Starts the worker with a priority step 0..5 (0, 10, 25, 50, 75, 100 on
    // the toolkit's scale) and waits until the new thread has begun. Returns
    // the toolkit's error code, 0 when running.
    int Start(int priorityStep = 3);
    // Changes the priority of a thread that was created but is not running
    // yet; anything else (not started, running, step outside 0..5) is ignored.
    void SetPriority(int priorityStep);

    // The worker's pause point: blocks while paused, then tells whether the
    // toolkit asked the thread to end. Call it only from Entry().
    bool TestDestroy();
    // Takes effect at the worker's next TestDestroy(). Only on a started thread.
    void Pause();
    void Resume();
    bool IsPaused() const;
    bool IsRunning() const;
    bool IsAlive() const { return alive_.load(); }
    // Waits for Entry() to return, resuming a paused worker first so that the
    // wait cannot last forever. Does nothing when the thread never ran or was
    // joined already. Not from the worker itself.
    void Join();
    int PriorityStep() const { return priorityStep_; }

    static bool IsMainThread();
    static void Sleep(unsigned long milliseconds);
    // Joins a thread and deletes it (null is ignored).
    static void Delete(VexThread* thread);

    // Deleting a worker joins it first, while its Entry() and members are
    // still the subclass's, then destroys and frees it. The allocation
    // functions are the global ones, declared here because the compiler
    // wants to see the new and delete of workers belong together.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, std::align_val_t alignment);
    // Free the memory of a worker whose constructor threw (nothing to join).
    static void operator delete(void* block, std::size_t size);
    static void operator delete(void* block, std::size_t size, std::align_val_t alignment);
    static void operator delete(VexThread* thread, std::destroying_delete_t, std::size_t size);
    static void operator delete(VexThread* thread, std::destroying_delete_t, std::size_t size,
                                std::align_val_t alignment);

    // The work; runs on the new thread.
    virtual void Entry() = 0;

private:
    int priorityStep_ = 3;
    std::atomic<bool> alive_{true};
    std::unique_ptr<ThreadImpl> impl_;
    bool running_ = false;  // the toolkit thread was run and must be joined
};

class VexThreadLock {
public:
    // The name labels the lock in the source only; it is not stored.
    explicit VexThreadLock(const char* name);
    ~VexThreadLock();
    VexThreadLock(const VexThreadLock&) = delete;
    VexThreadLock& operator=(const VexThreadLock&) = delete;

    // Always true; with threading off it does nothing.
    bool Lock();
    void Unlock();

    // Whether the lock has its mutex (threading was on when it was made or switched on).
    bool IsActive() const;
    // Whether the lock waits in the registry for threading to be switched on.
    bool IsRegistered() const { return registered_; }

private:
    friend void EnableThreads();
    friend void DisableThreads();

    void CreateMutex();
    void DeleteMutex();

    struct Mutex;
    Mutex* mutex_ = nullptr;
    VexThreadLock* next_ = nullptr;
    VexThreadLock* previous_ = nullptr;
    bool registered_ = false;
};

// Holds a lock for the lifetime of the guard.
class VexLockGuard {
public:
    explicit VexLockGuard(VexThreadLock& lock) : lock_(lock) { lock_.Lock(); }
    ~VexLockGuard() { lock_.Unlock(); }
    VexLockGuard(const VexLockGuard&) = delete;
    VexLockGuard& operator=(const VexLockGuard&) = delete;

private:
    VexThreadLock& lock_;
};

// Switches threading on (once; every VexThread::Start calls it).
void EnableThreads();
// Switches threading off at exit, after every worker was deleted: the locks
// waiting in the registry lose their mutexes and leave it.
void DisableThreads();
bool ThreadsEnabled();

}  // namespace vex
