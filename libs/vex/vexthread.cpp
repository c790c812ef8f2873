#include "vex/vexthread.h"

#include <wx/thread.h>
#include <wx/utils.h>

namespace vex {

struct VexThreadLock::Mutex {
    wxMutex mutex{wxMUTEX_RECURSIVE};
};

namespace {

// The registry of locks made before threading was switched on. These are
// plain pointers, set before any constructor runs, so that static locks of
// any translation unit can register while the program starts.
VexThreadLock* g_registryHead = nullptr;
VexThreadLock* g_registryTail = nullptr;
VexThreadLock* g_registryLock = nullptr;  // "VexThreadLock::listProtection"
std::atomic<bool> g_threadsEnabled{false};

// The toolkit's priority for each step.
constexpr unsigned int kPriorities[6] = {0, 10, 25, 50, 75, 100};

}  // namespace

// The joinable toolkit thread that runs a VexThread's work. Live threads are
// linked in a list guarded by "m_registerLock".
class ThreadImpl : public wxThread {
public:
    explicit ThreadImpl(VexThread* owner) : wxThread(wxTHREAD_JOINABLE), owner_(owner) { Register(); }
    ~ThreadImpl() override { Unregister(); }

    // Blocks until the new thread runs. Once Start() has returned, the owner
    // can be deleted at any moment; by then the thread is past its start-up.
    void WaitUntilStarted() { started_.wait(false); }

protected:
    ExitCode Entry() override
    {
        started_ = true;
        started_.notify_all();
        owner_->Entry();
        return nullptr;
    }
    void OnExit() override {}

private:
    void Register();
    void Unregister();

    VexThread* owner_;
    std::atomic<bool> started_{false};
    ThreadImpl* next_ = nullptr;
    ThreadImpl* previous_ = nullptr;
};

namespace {
ThreadImpl* g_liveThreads = nullptr;
VexThreadLock g_registerLock("m_registerLock");
}  // namespace

void ThreadImpl::Register()
{
    VexLockGuard guard(g_registerLock);
    next_ = g_liveThreads;
    if (next_)
        next_->previous_ = this;
    g_liveThreads = this;
}

void ThreadImpl::Unregister()
{
    VexLockGuard guard(g_registerLock);
    if (previous_)
        previous_->next_ = next_;
    else if (g_liveThreads == this)
        g_liveThreads = next_;
    if (next_)
        next_->previous_ = previous_;
    next_ = previous_ = nullptr;
}

// ---- VexThread ----

VexThread::VexThread() = default;

VexThread::~VexThread()
{
    alive_ = false;
    Join();
    impl_.reset();
}

int VexThread::Start(int priorityStep)
{
    if (impl_)
        return wxTHREAD_RUNNING;
    priorityStep_ = priorityStep;
    EnableThreads();
    impl_ = std::make_unique<ThreadImpl>(this);
    wxThreadError error = impl_->Create();
    if (error != wxTHREAD_NO_ERROR)
        return error;
    // Between creating and running: the only moment the toolkit takes a
    // priority without complaint or a change of scheduling policy.
    SetPriority(priorityStep);
    error = impl_->Run();
    running_ = error == wxTHREAD_NO_ERROR;
    if (running_)
        impl_->WaitUntilStarted();
    return error;
}

void VexThread::SetPriority(int priorityStep)
{
    if (!impl_ || running_ || priorityStep < 0 || priorityStep > 5)
        return;
    priorityStep_ = priorityStep;
    impl_->SetPriority(kPriorities[priorityStep]);
}

bool VexThread::TestDestroy()
{
    return impl_ ? impl_->TestDestroy() : false;
}

void VexThread::Pause()
{
    if (impl_ && running_ && impl_->IsRunning())
        impl_->Pause();
}

void VexThread::Resume()
{
    if (impl_ && running_ && impl_->IsPaused())
        impl_->Resume();
}

bool VexThread::IsPaused() const
{
    return impl_ && running_ && impl_->IsPaused();
}

bool VexThread::IsRunning() const
{
    return impl_ && running_ && impl_->IsRunning();
}

void VexThread::Join()
{
    if (!impl_ || !running_)
        return;
    // A paused worker would never reach the end of its work.
    if (impl_->IsPaused())
        impl_->Resume();
    impl_->Wait(wxTHREAD_WAIT_BLOCK);
    running_ = false;
}

bool VexThread::IsMainThread()
{
    return wxThread::IsMain();
}

void VexThread::Sleep(unsigned long milliseconds)
{
    wxMilliSleep(milliseconds);
}

void VexThread::Delete(VexThread* thread)
{
    if (!thread)
        return;
    thread->Join();
    delete thread;
}

// The base destructor would join only after the subclass's destructor has
// run: the worker could then still be using members that are gone, or call
// Entry() on an object that is no longer a subclass (a pure virtual call).
// A destroying delete runs before any destructor, so it joins while the
// object is whole. The memory is freed with the size and alignment the
// compiler hands over for the dynamic type, as the new-expression took it.
namespace {

// Returns the start of the worker's memory block, to be freed by the caller.
void* JoinAndDestroy(VexThread* thread)
{
    void* block = dynamic_cast<void*>(thread);
    thread->Join();
    thread->~VexThread();
    return block;
}

}  // namespace

void* VexThread::operator new(std::size_t size)
{
    return ::operator new(size);
}

void* VexThread::operator new(std::size_t size, std::align_val_t alignment)
{
    return ::operator new(size, alignment);
}

void VexThread::operator delete(void* block, std::size_t size)
{
    ::operator delete(block, size);
}

void VexThread::operator delete(void* block, std::size_t size, std::align_val_t alignment)
{
    ::operator delete(block, size, alignment);
}

void VexThread::operator delete(VexThread* thread, std::destroying_delete_t, std::size_t size)
{
    ::operator delete(JoinAndDestroy(thread), size);
}

void VexThread::operator delete(VexThread* thread, std::destroying_delete_t, std::size_t size,
                                std::align_val_t alignment)
{
    ::operator delete(JoinAndDestroy(thread), size, alignment);
}

// ---- VexThreadLock ----

VexThreadLock::VexThreadLock(const char* name)
{
    (void)name;
    if (g_threadsEnabled) {
        CreateMutex();
        return;
    }
    // Only one thread exists before threading is switched on: no lock needed.
    previous_ = g_registryTail;
    if (g_registryTail)
        g_registryTail->next_ = this;
    else
        g_registryHead = this;
    g_registryTail = this;
    registered_ = true;
}

VexThreadLock::~VexThreadLock()
{
    if (registered_) {
        VexThreadLock* listLock = g_registryLock;
        if (listLock)
            listLock->Lock();
        if (previous_)
            previous_->next_ = next_;
        else
            g_registryHead = next_;
        if (next_)
            next_->previous_ = previous_;
        else
            g_registryTail = previous_;
        registered_ = false;
        if (listLock)
            listLock->Unlock();
    }
    DeleteMutex();
}

bool VexThreadLock::Lock()
{
    if (mutex_)
        mutex_->mutex.Lock();
    return true;
}

void VexThreadLock::Unlock()
{
    if (mutex_)
        mutex_->mutex.Unlock();
}

bool VexThreadLock::IsActive() const
{
    return mutex_ != nullptr;
}

void VexThreadLock::CreateMutex()
{
    if (!mutex_)
        mutex_ = new Mutex;
}

void VexThreadLock::DeleteMutex()
{
    delete mutex_;
    mutex_ = nullptr;
}

// ---- switching threading on and off ----

void EnableThreads()
{
    if (g_threadsEnabled)
        return;
    g_threadsEnabled = true;
    // Made with threading on, the registry's own lock gets its mutex at once.
    g_registryLock = new VexThreadLock("VexThreadLock::listProtection");
    for (VexThreadLock* lock = g_registryHead; lock; lock = lock->next_)
        lock->CreateMutex();
}

void DisableThreads()
{
    g_threadsEnabled = false;
    for (VexThreadLock* lock = g_registryHead; lock;) {
        VexThreadLock* next = lock->next_;
        lock->DeleteMutex();
        lock->registered_ = false;
        lock->next_ = lock->previous_ = nullptr;
        lock = next;
    }
    // The locks left the registry; later ones start a new one.
    g_registryHead = g_registryTail = nullptr;
    delete g_registryLock;
    g_registryLock = nullptr;
}

bool ThreadsEnabled()
{
    return g_threadsEnabled;
}

}  // namespace vex
