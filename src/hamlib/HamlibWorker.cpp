#include "HamlibWorker.h"

#include "HamlibModels.h"

#include <QFileInfo>

#include <hamlib/rig.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace ombrel {

namespace {

struct Command
{
    enum class Kind
    {
        Open,
        Read,
    } kind = Kind::Read;
    qint32 generation = 0;
    HamlibRig rig;
};

} // namespace

// Shared by the owner and the thread, which keeps it alive when the owner
// has gone while a call still ran.
struct HamlibWorker::State
{
    mutable std::mutex mutex;
    std::condition_variable requested; // the worker waits here
    std::condition_variable answered;  // the owner waits here
    std::deque<Command> commands;
    qint32 wanted = 0; // the generation whose rig is wanted, 0 for none
    qint32 readQueuedFor = 0;
    bool stopping = false;
    bool busy = false;
    bool holdsRig = false;
    bool finished = false;
    std::optional<std::pair<qint32, OpenOutcome>> outcome;
    std::atomic<quint64> callsStarted{0};

    HamlibMailbox mailbox;
    std::mutex wakeMutex;
    std::function<void()> wake;

    void wakeOwner(bool mailboxWasEmpty)
    {
        if (!mailboxWasEmpty)
            return;
        std::lock_guard lock(wakeMutex);
        if (wake)
            wake();
    }
};

namespace {

QString ErrorText(int code)
{
    const char* text = rigerror2(code);
    return QString::fromUtf8(text ? text : "").trimmed();
}

// Errors after which the port itself is gone: a rigctld that exited, a
// serial device that was unplugged. A timeout or a refused command leaves
// the link as it is; a rig that stays silent is caught by the no-data
// timeout of whoever polls.
bool IsLinkError(int code)
{
    const int error = code < 0 ? -code : code;
    return error == RIG_EIO || error == RIG_EINTERNAL || error == RIG_ENOMEM;
}

bool SetConf(RIG* rig, const char* name, const QByteArray& value)
{
    const token_t token = rig_token_lookup(rig, name);
    return token != RIG_CONF_END && rig_set_conf(rig, token, value.constData()) == RIG_OK;
}

// The rig the worker holds; only the worker thread touches it.
struct HeldRig
{
    RIG* rig = nullptr;
    qint32 generation = 0;
    QString name;
    QString lastStatus;
};

class Runner
{
public:
    explicit Runner(std::shared_ptr<HamlibWorker::State> state) : m_state(std::move(state)) {}
    void run();

private:
    void openRig(const Command& command);
    void readRig(qint32 generation);
    void closeRig();
    void failed(int code);
    bool stillWanted(qint32 generation) const;
    void postStatus(const QString& text);

    std::shared_ptr<HamlibWorker::State> m_state;
    HeldRig m_held;
};

void Runner::run()
{
    HamlibWorker::State& s = *m_state;
    for (;;) {
        Command command;
        {
            std::unique_lock lock(s.mutex);
            s.requested.wait(lock, [&] {
                return s.stopping || !s.commands.empty() ||
                       (m_held.rig && m_held.generation != s.wanted);
            });
            if (m_held.rig && (s.stopping || m_held.generation != s.wanted)) {
                s.busy = true;
                lock.unlock();
                closeRig();
                lock.lock();
                s.busy = false;
                s.answered.notify_all();
                continue;
            }
            if (s.stopping)
                break;
            command = std::move(s.commands.front());
            s.commands.pop_front();
            if (command.kind == Command::Kind::Read && s.readQueuedFor == command.generation)
                s.readQueuedFor = 0;
            s.busy = true;
        }
        if (command.kind == Command::Kind::Open)
            openRig(command);
        else
            readRig(command.generation);
        std::lock_guard lock(s.mutex);
        s.busy = false;
        s.answered.notify_all();
    }
    std::lock_guard lock(s.mutex);
    s.finished = true;
    s.answered.notify_all();
}

bool Runner::stillWanted(qint32 generation) const
{
    std::lock_guard lock(m_state->mutex);
    return !m_state->stopping && m_state->wanted == generation;
}

void Runner::openRig(const Command& command)
{
    HamlibWorker::State& s = *m_state;
    const qint32 generation = command.generation;
    // Given up before the worker came to it.
    if (!stillWanted(generation))
        return;
    if (m_held.rig)
        closeRig();

    auto answer = [&](bool ok, const QString& text) {
        std::lock_guard lock(s.mutex);
        s.outcome = std::make_pair(generation, HamlibWorker::OpenOutcome{ok, text});
        s.answered.notify_all();
    };

    EnsureHamlibReady();
    const HamlibRig& wanted = command.rig;
    const QString description = HamlibRigDescription(wanted);
    const std::optional<HamlibModel> model = FindHamlibModel(wanted.model);
    if (!model) {
        answer(false, QStringLiteral("Hamlib knows no rig model %1.").arg(wanted.model));
        return;
    }
    const QString noStrength =
        model->displayName() + QStringLiteral(" gives no signal strength through Hamlib.");

    {
        std::lock_guard lock(s.mutex);
        s.holdsRig = true;
    }
    RIG* rig = rig_init(static_cast<rig_model_t>(wanted.model));
    if (!rig) {
        {
            std::lock_guard lock(s.mutex);
            s.holdsRig = false;
        }
        answer(false, QStringLiteral("Hamlib could not set up the %1.").arg(model->displayName()));
        return;
    }
    auto giveUp = [&](const QString& text) {
        rig_cleanup(rig);
        {
            std::lock_guard lock(s.mutex);
            s.holdsRig = false;
        }
        answer(false, text);
    };

    // The network model learns what the rig behind the daemon can do only
    // when it opens; every other model says it before any port is touched.
    if (wanted.model != HAMLIB_MODEL_NET_RIGCTL && !rig_has_get_level(rig, RIG_LEVEL_STRENGTH)) {
        giveUp(noStrength);
        return;
    }

    const QByteArray port = wanted.port.trimmed().toLocal8Bit();
    bool configured = SetConf(rig, "timeout", QByteArray::number(HamlibWorker::PORT_TIMEOUT_MS)) &&
                      SetConf(rig, "retry", QByteArray::number(HamlibWorker::PORT_RETRIES));
    // Each poll reads the rig itself, not what Hamlib kept of an earlier one.
    SetConf(rig, "cache_timeout", "0");
    if (configured && !port.isEmpty())
        configured = SetConf(rig, "rig_pathname", port);
    if (configured && model->portKind == HamlibPortKind::Serial && wanted.baud > 0)
        configured = SetConf(rig, "serial_speed", QByteArray::number(wanted.baud));
    if (!configured) {
        giveUp(description + QStringLiteral(": Hamlib does not take these port settings."));
        return;
    }

    // Hamlib tries a serial device that is not there for seconds; an
    // unplugged rig is told at once.
    if (model->portKind == HamlibPortKind::Serial && !port.isEmpty() &&
        !QFileInfo::exists(wanted.port.trimmed())) {
        giveUp(description + QStringLiteral(": there is no such device"));
        return;
    }

    s.callsStarted.fetch_add(1);
    const int opened = rig_open(rig);
    if (opened != RIG_OK) {
        giveUp(description + QStringLiteral(": ") + ErrorText(opened));
        return;
    }
    if (!rig_has_get_level(rig, RIG_LEVEL_STRENGTH)) {
        rig_close(rig);
        giveUp(noStrength);
        return;
    }
    m_held = HeldRig{rig, generation, description, {}};
    answer(true, {});
}

void Runner::readRig(qint32 generation)
{
    if (!m_held.rig || m_held.generation != generation || !stillWanted(generation))
        return;
    HamlibWorker::State& s = *m_state;

    value_t strength{};
    s.callsStarted.fetch_add(1);
    int code = rig_get_level(m_held.rig, RIG_VFO_CURR, RIG_LEVEL_STRENGTH, &strength);
    if (code != RIG_OK) {
        failed(code);
        return;
    }
    // A request to let go that came during the call is answered first.
    if (!stillWanted(generation))
        return;
    freq_t frequency = 0;
    s.callsStarted.fetch_add(1);
    code = rig_get_freq(m_held.rig, RIG_VFO_CURR, &frequency);
    if (code != RIG_OK) {
        failed(code);
        return;
    }
    if (!IsPlausibleReading(strength.i, frequency)) {
        postStatus(m_held.name + QStringLiteral(": a reply that is no reading"));
        return;
    }
    m_held.lastStatus.clear();
    const HamlibReading reading{strength.i, std::llround(frequency)};
    s.wakeOwner(s.mailbox.postReading(generation, reading));
}

void Runner::failed(int code)
{
    postStatus(m_held.name + QStringLiteral(": ") + ErrorText(code));
    if (!IsLinkError(code))
        return;
    const qint32 generation = m_held.generation;
    closeRig();
    m_state->wakeOwner(m_state->mailbox.postLost(generation));
}

void Runner::postStatus(const QString& text)
{
    // A rig that keeps failing the same way says so once.
    if (text == m_held.lastStatus)
        return;
    m_held.lastStatus = text;
    m_state->wakeOwner(m_state->mailbox.postStatus(m_held.generation, text));
}

void Runner::closeRig()
{
    if (m_held.rig) {
        rig_close(m_held.rig);
        rig_cleanup(m_held.rig);
    }
    m_held = HeldRig{};
    std::lock_guard lock(m_state->mutex);
    m_state->holdsRig = false;
    m_state->answered.notify_all();
}

} // namespace

HamlibWorker::HamlibWorker(std::function<void()> wake) : m_state(std::make_shared<State>())
{
    m_state->wake = std::move(wake);
    m_thread = std::thread([state = m_state] { Runner(state).run(); });
}

HamlibWorker::~HamlibWorker()
{
    State& s = *m_state;
    {
        std::lock_guard lock(s.wakeMutex);
        s.wake = nullptr;
    }
    bool finished;
    {
        std::unique_lock lock(s.mutex);
        s.stopping = true;
        s.wanted = 0;
        s.commands.clear();
        s.requested.notify_all();
        finished = s.answered.wait_for(lock, STOP_WAIT, [&] { return s.finished; });
    }
    // A call that outlasts every timeout Hamlib was given is left to end on
    // its own; the thread owns what it still touches.
    if (finished)
        m_thread.join();
    else
        m_thread.detach();
}

void HamlibWorker::open(qint32 generation, const HamlibRig& rig)
{
    std::lock_guard lock(m_state->mutex);
    m_state->wanted = generation;
    m_state->outcome.reset();
    m_state->commands.push_back(Command{Command::Kind::Open, generation, rig});
    m_state->requested.notify_all();
}

std::optional<HamlibWorker::OpenOutcome> HamlibWorker::waitOpened(qint32 generation,
                                                                  std::chrono::milliseconds bound)
{
    State& s = *m_state;
    std::unique_lock lock(s.mutex);
    if (!s.answered.wait_for(lock, bound,
                             [&] { return s.outcome && s.outcome->first == generation; }))
        return std::nullopt;
    return s.outcome->second;
}

void HamlibWorker::read(qint32 generation)
{
    std::lock_guard lock(m_state->mutex);
    if (m_state->wanted != generation || m_state->readQueuedFor == generation)
        return;
    m_state->readQueuedFor = generation;
    m_state->commands.push_back(Command{Command::Kind::Read, generation, {}});
    m_state->requested.notify_all();
}

bool HamlibWorker::release(std::chrono::milliseconds bound)
{
    State& s = *m_state;
    std::unique_lock lock(s.mutex);
    s.wanted = 0;
    s.readQueuedFor = 0;
    s.commands.clear();
    s.requested.notify_all();
    return s.answered.wait_for(lock, bound, [&] { return !s.holdsRig && !s.busy; });
}

std::vector<HamlibMailbox::Entry> HamlibWorker::take()
{
    return m_state->mailbox.takeAll();
}

bool HamlibWorker::idle() const
{
    std::lock_guard lock(m_state->mutex);
    return !m_state->holdsRig && !m_state->busy && m_state->commands.empty();
}

quint64 HamlibWorker::callsStarted() const
{
    return m_state->callsStarted.load();
}

} // namespace ombrel
