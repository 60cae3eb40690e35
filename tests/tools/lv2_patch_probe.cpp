// A small LV2 host for the end-to-end tests: it runs a plug-in block by block with no audio device
// and prints every patch:Set the plug-in writes to its output atom port, so a check can tell when
// the plug-in tells its host a parameter's value.
//
//   lv2_patch_probe <plug-in URI> <blocks> [<block>:<action>]...
//
// LV2_PATH must find the plug-in. Actions, each before the block's run:
//   set=<parameter id>=<value>   the host sets a parameter (a patch:Set on the input port)
//   save                         the host saves the plug-in's state
//   restore                      the host restores the state it saved last
// Output: for every patch:Set out, "<block> <parameter id> <value>".

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
// Hands out URIDs in the order URIs are first asked for. The filled entry at index 0 keeps id 0
// unused, which LV2 reserves for "no URID", so the first URI gets 1 and the next new one gets 2. A
// URI asked for again gets its old id, and an id's URI sits at that index of uris.
struct UridMap
{
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> uris { "" };

    // The LV2_URID_Map callback, reached through the handle. An unknown URI is appended and takes
    // the index it lands on: with only the reserved entry present, it lands at index 1.
    static LV2_URID map (LV2_URID_Map_Handle h, const char* uri)
    {
        auto& self = *static_cast<UridMap*> (h);
        const auto it = self.ids.find (uri);

        if (it != self.ids.end())
            return it->second;

        self.uris.emplace_back (uri);
        return self.ids[uri] = (LV2_URID) (self.uris.size() - 1);
    }

    // Reverses map by indexing uris; an id that was never handed out gives nullptr.
    static const char* unmap (LV2_URID_Unmap_Handle h, LV2_URID id)
    {
        auto& self = *static_cast<UridMap*> (h);
        return id < self.uris.size() ? self.uris[id].c_str() : nullptr;
    }
};

// The state the host keeps between a save and a restore: key, type, flags and bytes.
struct SavedProperty
{
    uint32_t type, flags;
    std::vector<char> data;
};

using SavedState = std::map<uint32_t, SavedProperty>;

// The save callback. It copies the plug-in's bytes, so they outlive its buffer. A key stored twice
// keeps the later value.
LV2_State_Status store (LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t flags)
{
    auto& saved = *static_cast<SavedState*> (h);
    const auto* bytes = static_cast<const char*> (value);
    saved[key] = { type, flags, std::vector<char> (bytes, bytes + size) };
    return LV2_STATE_SUCCESS;
}

// The restore callback. For an unknown key it returns nullptr and leaves the out-parameters
// untouched; otherwise it returns a pointer into the saved vector, which stays valid until the
// next save clears the map.
const void* retrieve (LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
{
    auto& saved = *static_cast<SavedState*> (h);
    const auto it = saved.find (key);

    if (it == saved.end())
        return nullptr;

    *size = it->second.data.size();
    *type = it->second.type;
    *flags = it->second.flags;
    return it->second.data.data();
}

// Aligned storage for an atom sequence.
struct AtomBuffer
{
    // Rounds up to whole 8-byte words, so the sequence starts 8-byte aligned as atoms need: 65536
    // bytes give 8192 words, and 100 bytes give 13 words (104 bytes).
    explicit AtomBuffer (size_t bytes) : storage ((bytes + 7) / 8) {}

    LV2_Atom_Sequence* seq() { return reinterpret_cast<LV2_Atom_Sequence*> (storage.data()); }
    uint32_t capacity() const { return (uint32_t) (storage.size() * 8); }

    std::vector<uint64_t> storage;
};
} // namespace

// Parses the actions, finds and instantiates the plug-in with the map, unmap, options and
// bounded-block features, connects every port, activates it and then runs the blocks, building
// each block's input events from that block's actions.
int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: %s <plug-in URI> <blocks> [<block>:set=<id>=<value>|<block>:save|<block>:restore]...\n", argv[0]);
        return 2;
    }

    const std::string pluginUri = argv[1];
    const int blocks = std::atoi (argv[2]);
    // Several actions may name one block; equal keys keep their command-line order, so "3:save
    // 3:set=..." saves before it sets.
    std::multimap<int, std::string> actions;

    for (int i = 3; i < argc; ++i)
    {
        const std::string a = argv[i];
        const auto colon = a.find (':');

        // An argument without a colon ends the probe with exit code 2 and no message.
        if (colon == std::string::npos)
            return 2;

        // atoi reads the block number, so a prefix that is not a number means block 0.
        actions.emplace (std::atoi (a.substr (0, colon).c_str()), a.substr (colon + 1));
    }

    constexpr double rate = 48000.0;
    constexpr int32_t blockLength = 512;
    constexpr size_t atomBytes = 65536;

    LilvWorld* world = lilv_world_new();
    lilv_world_load_all (world);
    LilvNode* uriNode = lilv_new_uri (world, pluginUri.c_str());
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uriNode);

    if (plugin == nullptr)
    {
        std::fprintf (stderr, "probe: no plug-in %s on LV2_PATH\n", pluginUri.c_str());
        return 1;
    }

    UridMap uridMap;
    LV2_URID_Map map { &uridMap, UridMap::map };
    LV2_URID_Unmap unmap { &uridMap, UridMap::unmap };
    // Maps through the same map the plug-in gets, so the host's ids and the plug-in's ids agree.
    const auto urid = [&map] (const char* uri) { return map.map (map.handle, uri); };

    const int32_t seqSize = (int32_t) atomBytes;
    // Equal minimum and maximum block lengths, plus the bounded-block-length feature, tell the
    // plug-in every run is exactly 512 frames. The all-zero entry ends the array.
    const LV2_Options_Option options[] = {
        { LV2_OPTIONS_INSTANCE, 0, urid (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), urid (LV2_ATOM__Int), &blockLength },
        { LV2_OPTIONS_INSTANCE, 0, urid (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), urid (LV2_ATOM__Int), &blockLength },
        { LV2_OPTIONS_INSTANCE, 0, urid (LV2_BUF_SIZE__sequenceSize), sizeof (int32_t), urid (LV2_ATOM__Int), &seqSize },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };

    LV2_Feature mapFeature { LV2_URID__map, &map };
    LV2_Feature unmapFeature { LV2_URID__unmap, &unmap };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
    LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    // A null-terminated list, passed again to save and restore.
    const LV2_Feature* features[] = { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };

    LilvInstance* instance = lilv_plugin_instantiate (plugin, rate, features);

    if (instance == nullptr)
    {
        std::fprintf (stderr, "probe: the plug-in did not instantiate\n");
        return 1;
    }

    LilvNode* audioClass = lilv_new_uri (world, LILV_URI_AUDIO_PORT);
    LilvNode* atomClass = lilv_new_uri (world, LV2_ATOM__AtomPort);
    LilvNode* inputClass = lilv_new_uri (world, LILV_URI_INPUT_PORT);

    const auto numPorts = lilv_plugin_get_num_ports (plugin);
    std::vector<std::vector<float>> audio;
    std::vector<float> controls (numPorts, 0.0f);
    AtomBuffer in (atomBytes), out (atomBytes);
    // Reserving every port's slot keeps the audio buffers from moving as the vector grows, because
    // each buffer's data pointer is connected to the plug-in as soon as it is added.
    audio.reserve (numPorts);

    for (uint32_t i = 0; i < numPorts; ++i)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, i);

        if (lilv_port_is_a (plugin, port, audioClass))
        {
            audio.emplace_back ((size_t) blockLength, 0.0f);
            lilv_instance_connect_port (instance, i, audio.back().data());
        }
        else if (lilv_port_is_a (plugin, port, atomClass))
        {
            // Every atom input port shares one buffer, and every other atom port shares the output
            // buffer.
            lilv_instance_connect_port (instance, i, lilv_port_is_a (plugin, port, inputClass) ? in.seq() : out.seq());
        }
        else
        {
            // Control ports at their defaults: free-wheeling off, enabled on.
            LilvNode* def = nullptr;
            // The default comes from the port's range; a port with no default gets 0.
            lilv_port_get_range (plugin, port, &def, nullptr, nullptr);
            controls[i] = def != nullptr ? lilv_node_as_float (def) : 0.0f;
            lilv_node_free (def);
            lilv_instance_connect_port (instance, i, &controls[i]);
        }
    }

    // Null when the plug-in has no state interface. A save or restore then matches no branch below
    // and ends the probe as an unknown action with exit code 2.
    const auto* stateIface = static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
    SavedState saved;
    // Parameter URIs are the plug-in URI, a colon and the id; ids are given and printed without
    // this prefix.
    const std::string prefix = pluginUri + ":";
    const LV2_URID atomObject = urid (LV2_ATOM__Object), atomFloat = urid (LV2_ATOM__Float), atomUrid = urid (LV2_ATOM__URID);
    const LV2_URID patchSet = urid (LV2_PATCH__Set), patchProperty = urid (LV2_PATCH__property), patchValue = urid (LV2_PATCH__value);
    LV2_Atom_Forge forge;
    lv2_atom_forge_init (&forge, &map);

    lilv_instance_activate (instance);

    for (int b = 0; b < blocks; ++b)
    {
        // The forge starts again at the front of the input buffer each block, so events of earlier
        // blocks are not sent again.
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (in.seq()), in.capacity());
        LV2_Atom_Forge_Frame seqFrame;
        lv2_atom_forge_sequence_head (&forge, &seqFrame, 0);

        const auto range = actions.equal_range (b);

        for (auto it = range.first; it != range.second; ++it)
        {
            const auto& action = it->second;

            if (action == "save" && stateIface != nullptr)
            {
                // Each save replaces the last one. A restore before any save hands the plug-in an
                // empty map, so every retrieve finds nothing.
                saved.clear();
                stateIface->save (lilv_instance_get_handle (instance), store, &saved, LV2_STATE_IS_POD, features);
            }
            else if (action == "restore" && stateIface != nullptr)
            {
                stateIface->restore (lilv_instance_get_handle (instance), retrieve, &saved, LV2_STATE_IS_POD, features);
            }
            else if (action.rfind ("set=", 0) == 0)
            {
                // Splits "set=<id>=<value>" at the first '=' after the prefix: "set=gain=0.5"
                // gives eq 8, the URI "<plug-in URI>:gain" and 0.5.
                const auto eq = action.find ('=', 4);
                const auto id = prefix + action.substr (4, eq - 4);
                const auto value = (float) std::atof (action.substr (eq + 1).c_str());
                LV2_Atom_Forge_Frame obj;
                // Time 0 puts the event before the block's first frame.
                lv2_atom_forge_frame_time (&forge, 0);
                lv2_atom_forge_object (&forge, &obj, 0, patchSet);
                lv2_atom_forge_key (&forge, patchProperty);
                lv2_atom_forge_urid (&forge, urid (id.c_str()));
                lv2_atom_forge_key (&forge, patchValue);
                lv2_atom_forge_float (&forge, value);
                lv2_atom_forge_pop (&forge, &obj);
            }
            else
            {
                std::fprintf (stderr, "probe: unknown action %s\n", action.c_str());
                return 2;
            }
        }

        // Closing the frame writes the sequence's final size.
        lv2_atom_forge_pop (&forge, &seqFrame);

        // Before every run the output port is reset to a Chunk spanning the whole buffer less its
        // header, which tells the plug-in how much room it may fill.
        out.seq()->atom.type = urid (LV2_ATOM__Chunk);
        out.seq()->atom.size = out.capacity() - (uint32_t) sizeof (LV2_Atom);
        lilv_instance_run (instance, (uint32_t) blockLength);

        LV2_ATOM_SEQUENCE_FOREACH (out.seq(), ev)
        {
            if (ev->body.type != atomObject)
                continue;

            const auto* obj = reinterpret_cast<const LV2_Atom_Object*> (&ev->body);

            if (obj->body.otype != patchSet)
                continue;

            const LV2_Atom* property = nullptr;
            const LV2_Atom* value = nullptr;
            lv2_atom_object_get (obj, patchProperty, &property, patchValue, &value, 0);

            // Only a URID property with a float value is printed; any other patch:Set is skipped.
            if (property == nullptr || value == nullptr || property->type != atomUrid || value->type != atomFloat)
                continue;

            // The plug-in mapped the property through the shared map, so unmap finds its URI.
            std::string name = UridMap::unmap (&uridMap, reinterpret_cast<const LV2_Atom_URID*> (property)->body);

            // A URI outside the plug-in's prefix is printed whole.
            if (name.rfind (prefix, 0) == 0)
                name = name.substr (prefix.size());

            // %g prints the shortest form: 0.5 as "0.5" and 1 as "1".
            std::printf ("%d %s %g\n", b, name.c_str(), (double) reinterpret_cast<const LV2_Atom_Float*> (value)->body);
        }
    }

    // Deactivates, frees the instance and then releases the nodes and the world that lilv
    // allocated.
    lilv_instance_deactivate (instance);
    lilv_instance_free (instance);
    lilv_node_free (inputClass);
    lilv_node_free (atomClass);
    lilv_node_free (audioClass);
    lilv_node_free (uriNode);
    lilv_world_free (world);
    return 0;
}
