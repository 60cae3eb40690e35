// A small JACK client for the end-to-end tests: it is the transport's timebase master at a fixed
// tempo, rolls the transport for a while and stops it, and records every MIDI event it receives
// with the transport frame it fell on. Optionally the tempo changes once while rolling.
//
//   jack_midi_probe <source port> <bpm> <seconds rolling> <seconds after stop> <output file>
//                   [<bpm after the change> <seconds rolling before the change>]
//
// Output: a line "rate <sample rate> period <frames>", with a tempo change a line
// "change <frame> <beat>" (the first frame at the new tempo and the beat it falls on), a line
// "skip <frame> <frames>" for every cycle the rolling transport jumped ahead by more than a
// period (an xrun: JACK skipped cycles), a line "xrun <frame>" for every xrun the server reported
// (with the transport frame when the probe heard of it), then one line per event:
//   <transport frame> <rolling 0/1> <status> <data1> <data2>

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/transport.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace
{
struct Record
{
    size_t cycle;
    jack_nframes_t offset;
    unsigned char bytes[3];
    int size;
};

// The transport as the probe read it in one process cycle.
struct Cycle
{
    jack_nframes_t frame;
    jack_nframes_t length;
    bool rolling;
};

struct Probe
{
    jack_client_t* client = nullptr;
    jack_port_t* input = nullptr;
    double bpm = 120.0;
    std::atomic<double> requestedBpm { 120.0 };

    // Where the current tempo took over (timebase callback only, read after deactivation).
    double baseFrame = 0.0;
    double baseBeat = 0.0;
    bool changed = false;

    std::vector<Record> records = std::vector<Record> (200000);
    std::atomic<size_t> count { 0 };
    std::vector<Cycle> cycles = std::vector<Cycle> (100000);
    std::atomic<size_t> cycleCount { 0 };
    std::vector<jack_nframes_t> xruns = std::vector<jack_nframes_t> (10000);
    std::atomic<size_t> xrunCount { 0 };
};

// A client that did not finish its cycle in time can leave the next one an empty or a stale port:
// the events of that cycle may be lost or come twice, and the check must know where.
int xrun (void* arg)
{
    auto& probe = *static_cast<Probe*> (arg);
    const auto n = probe.xrunCount.load();

    if (n < probe.xruns.size())
    {
        probe.xruns[n] = jack_get_current_transport_frame (probe.client);
        probe.xrunCount.store (n + 1);
    }

    return 0;
}

int process (jack_nframes_t nframes, void* arg)
{
    auto& probe = *static_cast<Probe*> (arg);
    jack_position_t pos;
    const auto state = jack_transport_query (probe.client, &pos);
    void* buffer = jack_port_get_buffer (probe.input, nframes);
    const auto numEvents = jack_midi_get_event_count (buffer);
    const auto cycle = probe.cycleCount.load();

    if (cycle >= probe.cycles.size())
        return 0;

    probe.cycles[cycle] = { pos.frame, nframes, state == JackTransportRolling };
    probe.cycleCount.store (cycle + 1);

    for (jack_nframes_t i = 0; i < numEvents; ++i)
    {
        jack_midi_event_t event;

        if (jack_midi_event_get (&event, buffer, i) != 0)
            continue;

        const auto n = probe.count.load();

        if (n >= probe.records.size())
            break;

        auto& r = probe.records[n];
        r.cycle = cycle;
        r.offset = event.time;
        r.size = (int) (event.size < 3 ? event.size : 3);

        for (int b = 0; b < 3; ++b)
            r.bytes[b] = b < r.size ? event.buffer[b] : 0;

        probe.count.store (n + 1);
    }

    return 0;
}

// Under load a late cycle can read the transport of the cycle after it (the same frame then
// comes twice): while rolling on, a cycle's frame is one period before the next one's at most.
void mendLateReads (std::vector<Cycle>& cycles, size_t count)
{
    for (size_t i = count; i-- > 1;)
    {
        auto& earlier = cycles[i - 1];
        const auto& later = cycles[i];

        if (earlier.rolling && later.rolling && (long long) earlier.frame > (long long) later.frame - earlier.length)
            earlier.frame = later.frame - earlier.length;
    }
}

// Bars, beats and ticks of 4/4 from frame 0, at one tempo and, after a change, at the next one
// from the beat the first reached.
void timebase (jack_transport_state_t, jack_nframes_t, jack_position_t* pos, int, void* arg)
{
    auto& probe = *static_cast<Probe*> (arg);
    const double ticksPerBeat = 1920.0;
    const auto beatAt = [&probe, pos] (double frame)
    { return probe.baseBeat + (frame - probe.baseFrame) / (double) pos->frame_rate * probe.bpm / 60.0; };

    if (const auto wanted = probe.requestedBpm.load(); wanted != probe.bpm && ! probe.changed)
    {
        probe.baseBeat = beatAt ((double) pos->frame);
        probe.baseFrame = (double) pos->frame;
        probe.bpm = wanted;
        probe.changed = true;
    }

    const double beats = beatAt ((double) pos->frame);
    const long wholeBeats = (long) beats;

    pos->valid = JackPositionBBT;
    pos->beats_per_bar = 4.0f;
    pos->beat_type = 4.0f;
    pos->ticks_per_beat = ticksPerBeat;
    pos->beats_per_minute = probe.bpm;
    pos->bar = (int32_t) (wholeBeats / 4 + 1);
    pos->beat = (int32_t) (wholeBeats % 4 + 1);
    pos->tick = (int32_t) ((beats - (double) wholeBeats) * ticksPerBeat);
    pos->bar_start_tick = (double) (wholeBeats / 4) * 4.0 * ticksPerBeat;
}

void sleepSeconds (double s)
{
    std::this_thread::sleep_for (std::chrono::duration<double> (s));
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 6 && argc != 8)
    {
        std::fprintf (stderr, "usage: %s <source port> <bpm> <seconds rolling> <seconds after stop> <output file>"
                              " [<bpm after the change> <seconds before the change>]\n",
                      argv[0]);
        return 2;
    }

    Probe probe;
    probe.bpm = std::atof (argv[2]);
    probe.requestedBpm = probe.bpm;
    const double rolling = std::atof (argv[3]);
    const double after = std::atof (argv[4]);
    const double nextBpm = argc == 8 ? std::atof (argv[6]) : probe.bpm;
    const double beforeChange = argc == 8 ? std::min (std::atof (argv[7]), rolling) : rolling;

    jack_status_t status;
    probe.client = jack_client_open ("vesk_probe", JackNoStartServer, &status);

    if (probe.client == nullptr)
    {
        std::fprintf (stderr, "probe: no JACK server (status 0x%x)\n", (unsigned) status);
        return 1;
    }

    probe.input = jack_port_register (probe.client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    jack_set_process_callback (probe.client, process, &probe);
    jack_set_xrun_callback (probe.client, xrun, &probe);

    if (probe.input == nullptr || jack_set_timebase_callback (probe.client, 0, timebase, &probe) != 0
        || jack_activate (probe.client) != 0)
    {
        std::fprintf (stderr, "probe: cannot set up the client\n");
        jack_client_close (probe.client);
        return 1;
    }

    if (jack_connect (probe.client, argv[1], jack_port_name (probe.input)) != 0)
    {
        std::fprintf (stderr, "probe: cannot connect %s\n", argv[1]);
        jack_client_close (probe.client);
        return 1;
    }

    jack_transport_stop (probe.client);
    jack_transport_locate (probe.client, 0);
    sleepSeconds (0.5);
    jack_transport_start (probe.client);
    sleepSeconds (beforeChange);
    probe.requestedBpm = nextBpm;
    sleepSeconds (rolling - beforeChange);
    jack_transport_stop (probe.client);
    sleepSeconds (after);

    const auto rate = jack_get_sample_rate (probe.client);
    const auto period = jack_get_buffer_size (probe.client);
    jack_deactivate (probe.client);
    jack_client_close (probe.client);

    FILE* out = std::fopen (argv[5], "w");

    if (out == nullptr)
        return 1;

    std::fprintf (out, "rate %u period %u\n", (unsigned) rate, (unsigned) period);

    if (probe.changed)
        std::fprintf (out, "change %.0f %.9f\n", probe.baseFrame, probe.baseBeat);

    const auto cycles = probe.cycleCount.load();
    mendLateReads (probe.cycles, cycles);

    // The rolling transport jumped ahead of the cycles the probe ran: JACK skipped cycles.
    for (size_t i = 1; i < cycles; ++i)
    {
        const auto& a = probe.cycles[i - 1];
        const auto& b = probe.cycles[i];

        if (a.rolling && b.rolling && b.frame != a.frame + a.length)
            std::fprintf (out, "skip %u %lld\n", (unsigned) b.frame, (long long) b.frame - (long long) (a.frame + a.length));
    }

    for (size_t i = 0; i < probe.xrunCount.load(); ++i)
        std::fprintf (out, "xrun %u\n", (unsigned) probe.xruns[i]);

    for (size_t i = 0; i < probe.count.load(); ++i)
    {
        const auto& r = probe.records[i];
        const auto& c = probe.cycles[r.cycle];
        std::fprintf (out, "%u %d %d %d %d\n", (unsigned) (c.frame + r.offset), c.rolling ? 1 : 0, r.bytes[0], r.bytes[1],
                      r.bytes[2]);
    }

    std::fclose (out);
    return 0;
}
