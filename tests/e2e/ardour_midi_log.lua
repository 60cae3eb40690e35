ardour {
	["type"] = "dsp",
	name = "Vesk MIDI Log",
	category = "Utility",
	license = "GPLv3",
	author = "Vesk",
	description = [[Passes MIDI and audio through and keeps every MIDI event with its session sample, whether the transport rolled, and the block's audio peak.]]
}

-- The session script reads the events from shared memory after a roll:
-- int 0 the event count, int 1 a flag set when a block held a NaN, float 2 the peak,
-- int 3 the rolling cycles run and int 4 the sample the last of them ended at (so a log that
-- stopped running tells itself from a plug-in that fell silent), int 5 the events it had no room
-- for, then five ints an event: sample, rolling (0/1), status, data 1, data 2.
local capacity = 20000
local first_event = 6

function dsp_ioconfig ()
	return { { midi_in = 1, midi_out = 1, audio_in = -1, audio_out = -1 } }
end

function dsp_init (rate)
	self:shmem():allocate (first_event + capacity * 5)
	self:shmem():clear ()
end

function dsp_configure (ins, outs)
	n_out = outs
	n_audio = ins:n_audio ()
end

function dsp_runmap (bufs, in_map, out_map, n_samples, offset)
	ARDOUR.DSP.process_map (bufs, n_out, in_map, out_map, n_samples, offset)

	local shm = self:shmem ()
	local count = shm:atomic_get_int (0)
	local events = shm:to_int (first_event):array ()
	local start = Session:transport_sample ()
	local rolling = Session:transport_rolling () and 1 or 0
	if rolling == 1 then
		shm:atomic_set_int (3, shm:atomic_get_int (3) + 1)
		shm:atomic_set_int (4, start + n_samples)
	end

	local ib = in_map:get (ARDOUR.DataType ("midi"), 0)
	if ib ~= ARDOUR.ChanMapping.Invalid then
		for _, e in pairs (bufs:get_midi (ib):table ()) do
			if count < capacity then
				local bytes = e:buffer ():array ()
				local base = count * 5
				events[base + 1] = start + e:time ()
				events[base + 2] = rolling
				events[base + 3] = bytes[1]
				events[base + 4] = e:size () > 1 and bytes[2] or 0
				events[base + 5] = e:size () > 2 and bytes[3] or 0
				count = count + 1
			else
				shm:atomic_set_int (5, shm:atomic_get_int (5) + 1)
			end
		end
	end
	shm:atomic_set_int (0, count)

	local peak = shm:to_float (2):array ()
	for c = 1, n_audio do
		local b = in_map:get (ARDOUR.DataType ("audio"), c - 1)
		if b ~= ARDOUR.ChanMapping.Invalid then
			local data = bufs:get_audio (b):data (offset):array ()
			for i = 1, n_samples do
				local s = data[i]
				if s ~= s then
					shm:atomic_set_int (1, 1)
				elseif math.abs (s) > peak[1] then
					peak[1] = math.abs (s)
				end
			end
		end
	end
end
