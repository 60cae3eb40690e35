-- Run by ardour7-lua for the Ardour-GUI scripts: a new session (Dummy backend, 48 kHz, 1024-sample
-- cycles) with one MIDI track "vesk" holding the plug-in. Environment: VESK_SESSION (folder),
-- VESK_FORMAT (LV2 or VST3), VESK_PLUGIN (the LV2 URI or the VST3 name); with VESK_TAKES set, also
-- a MIDI output on "vesk", a second MIDI track "take" that records what "vesk" puts out, and
-- scale A without its rests. VESK_BPM sets the session's tempo, and VESK_TEMPO ("bpm@sample") adds a
-- tempo change.
local dir, format, id = os.getenv ("VESK_SESSION"), os.getenv ("VESK_FORMAT"), os.getenv ("VESK_PLUGIN")
local function fail (m) print ("FAIL: " .. m) os.exit (1) end
if not AudioEngine:set_backend ("None (Dummy)", "", "") then fail ("no Dummy backend") end
AudioEngine:set_sample_rate (48000)
AudioEngine:set_buffer_size (1024)
if not create_session (dir, "vesk", 48000) then fail ("cannot create a session") end
local function midi_track (name)
	local tracks = Session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1),
		ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2), true, ARDOUR.PluginInfo (), nil, nil, 1, name,
		ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
	return tracks:front ()
end
local track = midi_track ("vesk")
local kind = format == "LV2" and ARDOUR.PluginType.LV2 or ARDOUR.PluginType.VST3
local plug = ARDOUR.LuaAPI.new_plugin (Session, id, kind, "")
if plug:isnil () then fail ("no plug-in " .. id) end
track:add_processor_by_index (plug, 0, nil, true)

local function set_tempo (bpm, sample)
	local tm = Temporal.TempoMap.fetch_writable ()
	tm:set_tempo (Temporal.Tempo (bpm, bpm, 4), Temporal.timepos_t (sample))
	Temporal.TempoMap.update (tm)
end
if (os.getenv ("VESK_BPM") or "") ~= "" then set_tempo (tonumber (os.getenv ("VESK_BPM")), 0) end
if (os.getenv ("VESK_TEMPO") or "") ~= "" then
	local bpm, at = string.match (os.getenv ("VESK_TEMPO"), "^([%d.]+)@(%d+)$")
	set_tempo (tonumber (bpm), tonumber (at))
end
if os.getenv ("VESK_TAKES") then
	-- No rests in scale A, so every sixteenth holds a note and the first one is on the start line.
	local auto = plug:to_automatable ()
	local off = 0
	for p in auto:all_automatable_params ():iter () do
		local c = auto:automation_control (p, false)
		if not c:isnil () and (string.match (c:name (), ":aRest[45]$") or string.match (c:name (), "^A: Rest 1/1?[68]$")) then
			c:set_value (0, PBD.GroupControlDisposition.NoGroup)
			off = off + 1
		end
	end
	if off ~= 2 then fail ("found " .. off .. " of scale A's two rests") end
	ARDOUR.LuaAPI.usleep (300000)
	local out = track:output ()
	out:add_port ("", nil, ARDOUR.DataType ("midi"))
	local midi_out = out:midi (0)
	if midi_out:isnil () then fail ("no MIDI output on vesk") end
	local take = midi_track ("take")
	take:input ():disconnect_all (nil)
	if take:input ():connect (take:input ():nth (0), midi_out:name (), nil) ~= 0 then fail ("cannot feed take") end
	print ("take fed from " .. midi_out:name ())
end

Session:save_state ("", false, false, false, false, false)
close_session ()
print ("ok")
