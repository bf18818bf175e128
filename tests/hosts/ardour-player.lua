ardour {
  ["type"] = "dsp",
  name = "Pellomir Test Player",
  category = "Utility",
  license = "MIT",
  author = "Pellomir tests",
  description = [[Plays the test signal at the transport position while the transport rolls.]]
}

-- The same signal as the probe's "write": a 180 Hz voice with eight falling
-- harmonics, and from 0.5 s on, every other 250 ms, six partials from 4.2 to
-- 8.7 kHz. Computed here rather than read from the file: reading through the
-- host's Readable from a processor made the host crash more often on export.
local rate = 48000
local twoPi = 2 * math.pi
local leadIn, segment, segments = 24000, 12000, 8
local length = leadIn + segments * segment + 4800
local signal = nil

function dsp_ioconfig ()
  return { { audio_in = 2, audio_out = 2 } }
end

local function sample (i, c)
  local t = i / rate
  local value = 0
  for h = 1, 8 do
    value = value + 0.12 / h * math.sin (twoPi * 180 * h * t + 0.7 * h + c)
  end
  local s = (i - leadIn) // segment
  if i >= leadIn and s < segments and s % 2 == 0 then
    for k = 0, 5 do
      value = value + 0.1 * math.sin (twoPi * (4200 + 900 * k) * t + 0.7 * (9 + k))
    end
  end
  return value
end

-- Computed once, so that the process callback only copies.
function dsp_init (sampleRate)
  rate = sampleRate
  signal = ARDOUR.DSP.DspShm (2 * length)
  local data = signal:to_float (0):array ()
  for c = 0, 1 do
    for i = 0, length - 1 do
      data[c * length + i + 1] = sample (i, c)
    end
  end
end

function dsp_run (ins, outs, n_samples)
  local position = Session:transport_sample ()
  local count = Session:transport_rolling () and math.max (0, math.min (n_samples, length - position)) or 0
  for c = 1, #outs do
    ARDOUR.DSP.memset (outs[c], 0, n_samples)
    if count > 0 then
      ARDOUR.DSP.copy_vector (outs[c], signal:to_float ((c - 1) * length + position), count)
    end
  end
end
