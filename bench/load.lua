-- wrk script of bench/load: every wrk thread has one connection and one session, and posts
-- "Calculate!" to it again and again. A page only applies a post that carries its own track
-- number, so each request goes to the form action of the page that the previous response sent.
--
-- Arguments (after "--"): the file of session paths, one per line (the form actions of their
-- first pages), one per thread.
--
-- A response counts as good when its status is 200 and it carries "Fitness (0-100 scale)=" with a
-- score, no alert (the stale-page warning or a handler's error) and a form action. The scores of
-- one birth differ a little from post to post (the network's inputs of zero get a small random
-- value), so their range is reported rather than checked.

local threads = {}
local started = 0

function setup(thread)
  started = started + 1
  thread:set("index", started)
  table.insert(threads, thread)
end

-- Two births: one in New York, and one north of 67 degrees, where the house system changes.
local births = {
  "IWEdit4=1991&IWComboBox1=6&IWEdit2=15&IWEdit3=2%3A30&IWComboBox8=1" ..
    "&IWEdit1=40.43&IWComboBox12=0&IWEdit6=74.00&IWComboBox13=1&IWEdit7=4&IWComboBox14=1",
  "IWEdit4=1975&IWComboBox1=1&IWEdit2=3&IWEdit3=11%3A45&IWComboBox8=0" ..
    "&IWEdit1=69.39&IWComboBox12=0&IWEdit6=18.57&IWComboBox13=0&IWEdit7=1&IWComboBox14=0",
}

function init(args)
  local file = assert(io.open(args[1], "r"))
  local n = 0
  for line in file:lines() do
    n = n + 1
    if n == index then path = line end
  end
  file:close()
  assert(path, "no session path for thread " .. index)
  -- What a browser posts when the button is pressed: every control, and the event field.
  body = "_event=IWButton1&" .. births[(index - 1) % #births + 1] ..
         "&IWComboBox2=-1&IWComboBox3=-1&IWComboBox4=-1"
  headers = { ["Content-Type"] = "application/x-www-form-urlencoded" }
  good = 0
  bad = 0
  low = 1000
  high = -1
  sample = ""
end

function request()
  return wrk.format("POST", path, headers, body)
end

function response(status, _, page)
  page = page or ""
  local action = page:match('<form id="nf%-form" method="post" action="([^"]*)"')
  local shown = page:match("Fitness %(0%-100 scale%)=( *%d+%.%d%d)%%")
  local ok = status == 200 and action ~= nil and shown ~= nil and
             not page:find("<script>alert(", 1, true)
  if ok then
    good = good + 1
    local value = tonumber(shown)
    if value < low then low = value end
    if value > high then high = value end
  else
    bad = bad + 1
    if sample == "" then
      local alert = page:match("<script>alert%((.-)%);</script>")
      sample = status .. " " .. (alert and ("alert " .. alert) or page:sub(1, 400):gsub("%s+", " "))
    end
  end
  -- The next post goes to the newest page; a response without a form leaves the path as it is.
  if action then path = action end
end

function done(summary, latency, _)
  local good_total, bad_total = 0, 0
  local ranges = {}
  local first_sample = ""
  for _, t in ipairs(threads) do
    good_total = good_total + t:get("good")
    bad_total = bad_total + t:get("bad")
    local birth = (t:get("index") - 1) % #births + 1
    local r = ranges[birth] or { low = 1000, high = -1 }
    r.low = math.min(r.low, t:get("low"))
    r.high = math.max(r.high, t:get("high"))
    ranges[birth] = r
    if first_sample == "" then first_sample = t:get("sample") end
  end
  local e = summary.errors
  local socket_errors = e.connect + e.read + e.write + e.timeout
  local seconds = summary.duration / 1e6
  local shown = {}
  for birth = 1, #births do
    local r = ranges[birth]
    if r and r.high >= 0 then
      table.insert(shown, string.format("birth %d: %.2f-%.2f%%", birth, r.low, r.high))
    end
  end
  io.write(string.format("load: requests=%d seconds=%.1f rps=%.0f\n", summary.requests, seconds,
                         summary.requests / seconds))
  io.write(string.format("load: latency_ms p50=%.2f p90=%.2f p99=%.2f max=%.2f\n",
                         latency:percentile(50) / 1000, latency:percentile(90) / 1000,
                         latency:percentile(99) / 1000, latency.max / 1000))
  io.write(string.format("load: good=%d bad=%d socket_errors=%d (connect %d, read %d, write %d, timeout %d)\n",
                         good_total, bad_total, socket_errors, e.connect, e.read, e.write, e.timeout))
  io.write("load: scores " .. table.concat(shown, "; ") .. "\n")
  if first_sample ~= "" then io.write("load: first bad response: " .. first_sample .. "\n") end
  io.write(string.format("load: errors=%d\n", bad_total + socket_errors))
end
