-- Run by ardour7-lua for ardour_gui_cpu.sh: a new session (Dummy backend, 48 kHz) with one MIDI
-- track "vesk" holding the plug-in. Environment: VESK_SESSION (folder), VESK_FORMAT (LV2 or VST3),
-- VESK_PLUGIN (the LV2 URI or the VST3 name).
local dir, format, id = os.getenv ("VESK_SESSION"), os.getenv ("VESK_FORMAT"), os.getenv ("VESK_PLUGIN")
local function fail (m) print ("FAIL: " .. m) os.exit (1) end
if not AudioEngine:set_backend ("None (Dummy)", "", "") then fail ("no Dummy backend") end
AudioEngine:set_sample_rate (48000)
AudioEngine:set_buffer_size (1024)
if not create_session (dir, "vesk", 48000) then fail ("cannot create a session") end
local tracks = Session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1),
	ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2), true, ARDOUR.PluginInfo (), nil, nil, 1, "vesk",
	ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
local kind = format == "LV2" and ARDOUR.PluginType.LV2 or ARDOUR.PluginType.VST3
local plug = ARDOUR.LuaAPI.new_plugin (Session, id, kind, "")
if plug:isnil () then fail ("no plug-in " .. id) end
tracks:front ():add_processor_by_index (plug, 0, nil, true)
Session:save_state ("", false, false, false, false, false)
close_session ()
print ("ok")
