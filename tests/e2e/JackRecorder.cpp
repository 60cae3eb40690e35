// Records the audio of one JACK client: connects two inputs to the first two audio outputs whose
// names start with the given client name, records a number of seconds and writes them as raw
// interleaved stereo float32 (little-endian, the host's order). Prints the server's rate.
//
//   vesk_jack_record <client name> <seconds> <output file>

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
struct Recorder
{
    jack_port_t* in[2] {};
    std::vector<float> samples; // interleaved
    std::atomic<size_t> frames { 0 };
    size_t capacity = 0;
};

int process (jack_nframes_t n, void* arg)
{
    auto& r = *static_cast<Recorder*> (arg);
    const auto* left = static_cast<const float*> (jack_port_get_buffer (r.in[0], n));
    const auto* right = static_cast<const float*> (jack_port_get_buffer (r.in[1], n));
    size_t at = r.frames.load();

    for (jack_nframes_t i = 0; i < n && at < r.capacity; ++i, ++at)
    {
        r.samples[2 * at] = left[i];
        r.samples[2 * at + 1] = right[i];
    }

    r.frames.store (at);
    return 0;
}

int fail (const char* what)
{
    std::fprintf (stderr, "vesk_jack_record: %s\n", what);
    return 1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 4)
        return fail ("usage: vesk_jack_record <client name> <seconds> <output file>");

    const std::string source = std::string (argv[1]) + ":";
    const double seconds = std::atof (argv[2]);
    if (! (seconds > 0.0 && seconds < 600.0))
        return fail ("seconds must lie between 0 and 600");

    jack_client_t* client = jack_client_open ("vesk_recorder", JackNoStartServer, nullptr);
    if (client == nullptr)
        return fail ("no JACK server");

    Recorder r;
    const auto rate = jack_get_sample_rate (client);
    r.capacity = (size_t) (seconds * rate);
    r.samples.assign (2 * r.capacity, 0.0f);
    r.in[0] = jack_port_register (client, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    r.in[1] = jack_port_register (client, "in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    if (r.in[0] == nullptr || r.in[1] == nullptr)
        return fail ("cannot register ports");

    jack_set_process_callback (client, process, &r);
    if (jack_activate (client) != 0)
        return fail ("cannot activate");

    // The client's audio outputs, in the server's order; matched by exact prefix, not as a pattern.
    std::vector<std::string> outputs;
    if (const char** ports = jack_get_ports (client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput))
    {
        for (const char** p = ports; *p != nullptr; ++p)
            if (std::strncmp (*p, source.c_str(), source.size()) == 0)
                outputs.emplace_back (*p);
        jack_free (ports);
    }
    if (outputs.empty())
        return fail ("the client has no audio outputs");

    for (size_t i = 0; i < 2; ++i)
    {
        const auto& from = outputs[std::min (i, outputs.size() - 1)]; // a mono client feeds both
        if (jack_connect (client, from.c_str(), jack_port_name (r.in[i])) != 0)
            return fail ("cannot connect");
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds * 3.0 + 5.0);
    while (r.frames.load() < r.capacity)
    {
        if (std::chrono::steady_clock::now() > deadline)
            return fail ("the server stopped delivering audio");
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    jack_deactivate (client);
    jack_client_close (client);

    FILE* out = std::fopen (argv[3], "wb");
    if (out == nullptr)
        return fail ("cannot write the output file");
    const bool written = std::fwrite (r.samples.data(), sizeof (float), r.samples.size(), out) == r.samples.size();
    if (std::fclose (out) != 0 || ! written)
        return fail ("cannot write the output file");

    std::printf ("%u\n", (unsigned) rate);
    return 0;
}
