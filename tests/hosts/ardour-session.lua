-- Inserts both bundles on a stereo track of a session on the dummy backend
-- and checks what the host reads of them. Prints "ALL OK" when every check holds.
local failures = 0
local function check (condition, what)
  print ((condition and "ok   " or "FAIL ") .. what)
  if not condition then failures = failures + 1 end
end

AudioEngine:set_backend ("None (Dummy)", "", "")
local session = create_session (arg[1], "pellomir", 48000)
assert (session, "no session")
local tracks = session:new_audio_track (2, 2, nil, 1, "Voice", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
local route = tracks:front ():to_route ()

local kinds = {
  { "VST3", ARDOUR.PluginType.VST3, "Pellomir 2",
    -- Ardour lists the automatable parameters, and the wrapper's bypass.
    { "On", "Processing", "Intensity", "Sharpness", "Frequency Range", "mix", "Make Up", "Bypass" } },
  { "LV2", ARDOUR.PluginType.LV2, arg[2],
    { "Audio In 1", "Audio In 2", "Audio Out 1", "Audio Out 2", "In", "Out", "Latency", "Free Wheeling", "Enabled" } },
}

for _, kind in ipairs (kinds) do
  local name, type, id, expected = kind[1], kind[2], kind[3], kind[4]
  local processor = ARDOUR.LuaAPI.new_plugin (session, id, type, "")
  check (not processor:isnil (), name .. " found")
  if not processor:isnil () then
    check (route:add_processor_by_index (processor, 0, nil, true) == 0, name .. " inserted")
    local insert = processor:to_insert ()
    local plugin = insert:plugin (0)
    check (plugin:name () == "Pellomir 2", name .. " name " .. plugin:name ())
    check (plugin:maker () == "Quorvane", name .. " maker " .. plugin:maker ())
    check (insert:signal_latency () == 70, name .. " latency " .. tostring (insert:signal_latency ()))
    check (plugin:parameter_count () == #expected, name .. " parameter count " .. plugin:parameter_count ())
    for i, label in ipairs (expected) do
      local actual = i - 1 < plugin:parameter_count () and plugin:parameter_label (i - 1) or "(none)"
      check (actual == label, name .. " parameter " .. (i - 1) .. " " .. actual)
    end
  end
end

close_session ()
if failures == 0 then print ("ALL OK") else print (failures .. " FAILED") end
