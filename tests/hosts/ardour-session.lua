-- ardour-session.lua SESSION LV2_URI LENGTH EXPORTS FORMAT SETTING: inserts the
-- VST3 or LV2 bundle after a player of the test signal on a stereo track,
-- checks what the host reads of it, sets Processing to -40 dB from the host
-- when SETTING is "processing", and exports the track once. Prints
-- "export FILE LATENCY" and "ALL OK" when every check holds. FORMAT "none"
-- plays and exports the same session without the plug-in; a VST3 name as a
-- seventh argument inserts that plug-in instead (both for crash-rate
-- comparisons, scripts/ardour-crash-rate.sh).
local sessionFolder, lv2Uri, length, exports, format, setting = arg[1], arg[2], tonumber (arg[3]), arg[4], arg[5], arg[6]
local vst3Name = arg[7] or "Pellomir 2"
local failures = 0
local function check (condition, what)
  print ((condition and "ok   " or "FAIL ") .. what)
  if not condition then failures = failures + 1 end
end

local kinds = {
  VST3 = { type = ARDOUR.PluginType.VST3, id = vst3Name,
    -- Ardour lists the automatable parameters, and the wrapper's bypass.
    labels = { "On", "Processing", "Intensity", "Sharpness", "Frequency Range", "mix", "Make Up", "Bypass" },
    -- normalised: processing -20 dB is 2/3 of its range, -40 dB 1/3
    defaults = { 1, 2 / 3, 0.5, 0.5, 2 / 3, 1, 1 / 3, 0 } },
  -- LV2 hosts see the parameters as properties of the plug-in, not as ports.
  LV2 = { type = ARDOUR.PluginType.LV2, id = lv2Uri,
    labels = { "On", "Processing", "Intensity", "Sharpness", "Frequency Range", "quality", "mix", "Make Up", "Output Mode" } },
  none = {},
}

local function properties (insert)
  local found = {}
  local automatable = insert:to_automatable ()
  for parameter in automatable:all_automatable_params ():iter () do
    local control = automatable:automation_control (parameter, false)
    if control:name ():find ("^property%-") then found[#found + 1] = control end
  end
  return found
end

-- Everything that holds on to the session's objects lives inside this
-- function: close_session () deletes the session, and a track or plug-in that
-- Lua still holds afterwards is destroyed at exit against freed memory (heap
-- corruption, "munmap_chunk(): invalid pointer"), with or without a plug-in.
local function play (session, kind)
  local tracks = session:new_audio_track (2, 2, nil, 1, "Voice", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
  local route = tracks:front ():to_route ()
  local player = ARDOUR.LuaAPI.new_luaproc (session, "Pellomir Test Player")
  assert (not player:isnil (), "no test player")
  route:add_processor_by_index (player, 0, nil, true)

  -- The control session ("none") plays and exports without a plug-in.
  local latency = 0
  if kind.type ~= nil then
    local processor = ARDOUR.LuaAPI.new_plugin (session, kind.id, kind.type, "")
    check (not processor:isnil (), format .. " found")
    if processor:isnil () then return end
    check (route:add_processor_by_index (processor, 1, nil, true) == 0, format .. " inserted")
    local insert = processor:to_insert ()
    local plugin = insert:plugin (0)
    check (plugin:name () == "Pellomir 2", format .. " name " .. plugin:name ())
    check (plugin:maker () == "Quorvane", format .. " maker " .. plugin:maker ())
    latency = insert:signal_latency ()
    check (latency == 70, format .. " latency " .. tostring (latency))

    local labels = {}
    if kind.type == ARDOUR.PluginType.VST3 then
      for i = 0, plugin:parameter_count () - 1 do
        labels[#labels + 1] = plugin:parameter_label (i)
        local value = ARDOUR.LuaAPI.get_processor_param (processor, i, false)
        check (math.abs (value - kind.defaults[i + 1]) < 1e-3, format .. " " .. plugin:parameter_label (i) .. " at " .. value)
      end
      if setting == "processing" then ARDOUR.LuaAPI.set_processor_param (processor, 1, 1 / 3) end
    else
      for _, control in ipairs (properties (insert)) do
        labels[#labels + 1] = control:desc ().label
        if setting == "processing" and control:desc ().label == "Processing" then
          control:set_value (-40, PBD.GroupControlDisposition.NoGroup)
        end
      end
    end
    check (table.concat (labels, ", ") == table.concat (kind.labels, ", "), format .. " parameters " .. table.concat (labels, ", "))
  end

  -- One export per session: a second one in the same headless session corrupts
  -- the host's heap now and then, with or without any plug-in.
  local name = string.lower (format) .. "-" .. setting
  local exporter = session:simple_export ()
  exporter:set_folder (exports)
  exporter:set_name (name)
  exporter:set_range (0, length)
  exporter:set_preset ("75969a1c-3133-4694-864b-a1fa50e43348") -- WAV at the session rate
  check (exporter:run_export (), "export " .. name)
  print ("export " .. name .. ".wav " .. latency)
end

AudioEngine:set_backend ("None (Dummy)", "", "")
local session = create_session (sessionFolder, "pellomir", 48000)
assert (session, "no session")
play (session, assert (kinds[format], "unknown format " .. tostring (format)))
session = nil
collectgarbage ()
collectgarbage ()
close_session ()
if failures == 0 then print ("ALL OK") else print (failures .. " FAILED") end
