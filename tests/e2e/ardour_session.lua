-- Run by ardour7-lua for ardour_host.sh, one step a run; everything comes from the environment:
--   VESK_STEP     "create": a new session with a MIDI track holding the plug-in and, after it,
--                 the "Vesk MIDI Log"; rolls, a host-side parameter change, then saved.
--                 "reopen": the saved session loaded again, rolled once, saved again.
--   VESK_FORMAT   LV2 or VST3;  VESK_PLUGIN  the LV2 URI or the VST3 name
--   VESK_SESSION  the session folder;  VESK_OUT  the folder for the event files
--   VESK_ROLLS    for "create": "name:start:seconds[:bpm@sample]" entries, comma-separated
--   VESK_SET      "parameterId/Parameter Name=value", set through the host's control before the save
-- A roll writes <name>.txt: "rate R period P start S" and, with a tempo change, "change SAMPLE BPM",
-- then "rolled C cycles through SAMPLE stop SAMPLE dropped D" (the rolling cycles the log ran,
-- where the last ended, where the transport was when the stop was asked for, the events the log
-- had no room for), "peak P nan N", then one line per event: sample rolling status data1 data2.

local step, format, plugin_id = os.getenv ("VESK_STEP"), os.getenv ("VESK_FORMAT"), os.getenv ("VESK_PLUGIN")
local session_dir, out_dir = os.getenv ("VESK_SESSION"), os.getenv ("VESK_OUT")
local rate, period = 48000, 1024
local name = "vesk"

local function fail (msg)
	print ("FAIL: " .. msg)
	os.exit (1)
end

local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
if not backend then fail ("no Dummy backend") end
AudioEngine:set_sample_rate (rate)
AudioEngine:set_buffer_size (period)

local function plugin_and_log ()
	local track = Session:route_by_name (name)
	if track:isnil () then fail ("no track") end
	local plug, log
	for i = 0, 30 do
		local p = track:nth_processor (i)
		if p:isnil () then break end
		if p:display_name () == "Vesk MIDI Log" then log = p
		elseif p:display_name () == "Vesk Scale Glissor" then plug = p end
	end
	if not plug or not log then fail ("the track lacks the plug-in or the log") end
	return plug, log
end

local function wait_for (cond, seconds)
	for _ = 1, seconds * 100 do
		if cond () then return true end
		ARDOUR.LuaAPI.usleep (10000)
	end
	return cond ()
end

local function roll (log, file, start, seconds, change)
	local shm = log:to_insert ():plugin (0):to_luaproc ():shmem ()
	Session:request_locate (start, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
	if not wait_for (function () return Session:transport_sample () == start and not Session:transport_rolling () end, 10) then
		fail ("the transport did not locate to " .. start)
	end
	ARDOUR.LuaAPI.usleep (200000)
	shm:clear ()
	Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
	-- The Dummy backend runs in real time but Ardour counts its own cycles: wait for the samples,
	-- not the clock, so a busy machine only makes the roll take longer.
	local stop_at = start + math.floor (seconds * rate)
	if not wait_for (function () return Session:transport_sample () >= stop_at end, 10 * seconds + 10) then
		fail ("the transport did not roll")
	end
	local stopped_at = Session:transport_sample ()
	Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
	wait_for (function () return not Session:transport_rolling () end, 10)
	ARDOUR.LuaAPI.usleep (300000)

	local f = io.open (out_dir .. "/" .. file, "w")
	f:write (string.format ("rate %d period %d start %d\n", rate, period, start))
	if change then f:write (string.format ("change %d %g\n", change.sample, change.bpm)) end
	local count = shm:atomic_get_int (0)
	f:write (string.format ("rolled %d cycles through %d stop %d dropped %d\n", shm:atomic_get_int (3),
		shm:atomic_get_int (4), stopped_at, shm:atomic_get_int (5)))
	f:write (string.format ("peak %.6f nan %d\n", shm:to_float (2):array ()[1], shm:atomic_get_int (1)))
	local a = shm:to_int (6):array ()
	for i = 0, count - 1 do
		local b = i * 5
		f:write (string.format ("%d %d %d %d %d\n", a[b + 1], a[b + 2], a[b + 3], a[b + 4], a[b + 5]))
	end
	f:close ()
end

local function set_tempo (bpm, sample)
	local tm = Temporal.TempoMap.fetch_writable ()
	tm:set_tempo (Temporal.Tempo (bpm, bpm, 4), Temporal.timepos_t (sample))
	Temporal.TempoMap.update (tm)
end

-- The host's control of a parameter: an LV2 property control is named after the parameter's URI,
-- a VST3 one after the parameter's name.
local function control_of (plug, id, label)
	local auto = plug:to_automatable ()
	for p in auto:all_automatable_params ():iter () do
		local c = auto:automation_control (p, false)
		if not c:isnil () then
			if format == "LV2" and string.match (c:name (), ":" .. id .. "$") then return c end
			if format ~= "LV2" and c:name () == label then return c end
		end
	end
	return nil
end

if step == "create" then
	if not create_session (session_dir, name, rate) then fail ("cannot create a session") end
	local tracks = Session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1),
		ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2), true, ARDOUR.PluginInfo (), nil, nil, 1, name,
		ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
	local track = tracks:front ()
	local kind = format == "LV2" and ARDOUR.PluginType.LV2 or ARDOUR.PluginType.VST3
	local plug = ARDOUR.LuaAPI.new_plugin (Session, plugin_id, kind, "")
	if plug:isnil () then fail ("Ardour does not find the " .. format .. " " .. plugin_id) end
	track:add_processor_by_index (plug, 0, nil, true)
	local log = ARDOUR.LuaAPI.new_luaproc (Session, "Vesk MIDI Log")
	if log:isnil () then fail ("no Vesk MIDI Log script") end
	track:add_processor_by_index (log, 1, nil, true)
	plug, log = plugin_and_log ()

	for entry in string.gmatch (os.getenv ("VESK_ROLLS") or "", "[^,]+") do
		local file, start, seconds, bpm, at = string.match (entry, "^([^:]+):(%d+):([%d.]+):?([%d.]*)@?(%d*)$")
		if not file then fail ("bad roll " .. entry) end
		local change = nil
		if bpm ~= "" then
			change = { sample = tonumber (at), bpm = tonumber (bpm) }
			set_tempo (change.bpm, change.sample)
		end
		roll (log, file .. ".txt", tonumber (start), tonumber (seconds), change)
	end

	local set = os.getenv ("VESK_SET")
	if set and set ~= "" then
		local id, label, value = string.match (set, "^([^/]+)/([^=]+)=(.+)$")
		local c = control_of (plug, id, label)
		if not c then fail ("no host control for " .. id) end
		c:set_value (tonumber (value), PBD.GroupControlDisposition.NoGroup)
		-- The LV2 change reaches the plug-in with its next block.
		ARDOUR.LuaAPI.usleep (300000)
	end
	Session:save_state ("", false, false, false, false, false)
	close_session ()
elseif step == "reopen" then
	if not load_session (session_dir, name) then fail ("cannot reopen the session") end
	local plug, log = plugin_and_log ()
	-- The restored state's OUTPUT is put into force on the plug-in's message thread.
	ARDOUR.LuaAPI.usleep (1000000)
	roll (log, "reopened.txt", 0, 3.0, nil)
	Session:save_state ("", false, false, false, false, false)
	close_session ()
else
	fail ("VESK_STEP must be create or reopen")
end
print ("ok")
