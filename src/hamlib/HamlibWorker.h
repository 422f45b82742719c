#pragma once
// HamlibWorker: the one thread on which a link's Hamlib calls run. Hamlib
// blocks in every call until the rig answers or its port timeout passes,
// so the owner never calls it: it asks the worker to open a rig, to read
// it and to let it go, and takes the results from the worker's mailbox.
// The port timeout is short and retries are off, so that the worker is
// back within a second of any request to let go, however silent the rig.
// It knows nothing of Qt's event loop: the owner gives it a wake-up to call
// when the mailbox stops being empty.

#include "HamlibMailbox.h"
#include "HamlibRig.h"

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace ombrel {

class HamlibWorker
{
public:
    // Hamlib's port settings for every rig: each read gives up after this
    // long and is not tried again.
    static constexpr int PORT_TIMEOUT_MS = 300;
    static constexpr int PORT_RETRIES = 0;
    // How long the destructor waits for a call still running; past it the
    // thread is left to finish that call on its own.
    static constexpr std::chrono::milliseconds STOP_WAIT{1000};

    struct OpenOutcome
    {
        bool ok = false;
        QString text; // what failed, when it did
    };

    // wake: called on the worker thread when the mailbox was empty and is
    // not any more; never after the destructor has begun.
    explicit HamlibWorker(std::function<void()> wake);
    ~HamlibWorker();
    HamlibWorker(const HamlibWorker&) = delete;
    HamlibWorker& operator=(const HamlibWorker&) = delete;

    // The rig of this generation is wanted: opened after anything queued.
    void open(qint32 generation, const HamlibRig& rig);
    // Nothing when the outcome did not come within the bound.
    std::optional<OpenOutcome> waitOpened(qint32 generation, std::chrono::milliseconds bound);
    // One reading of the rig of this generation; a request still waiting
    // is not doubled.
    void read(qint32 generation);
    // No rig is wanted any more: the one held is closed, queued requests
    // are dropped. True when the worker holds no rig and runs no call
    // within the bound.
    bool release(std::chrono::milliseconds bound);

    std::vector<HamlibMailbox::Entry> take();

    // For tests: no rig held, no call running, nothing queued.
    bool idle() const;
    // For tests: Hamlib calls begun on the rig so far.
    quint64 callsStarted() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

} // namespace ombrel
