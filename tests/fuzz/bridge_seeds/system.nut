local nan = sqrt(-1), huge = 1e30
local deep = {}, t = deep
for (local i = 0; i < 1000; i++) { t.n <- { i = i, s = "a\x00b", up = [t, nan] }; t = t.n }
t.top <- deep
local values = [null, true, 0, -1, 13, 2147483648, 0.5, nan, huge, "", "\x00", "a\x00b", "%s%n", "\xff", [],
    [[[null, { a = [{}] }]]], {}, fuzzJoe, fuzzRoom, function() {}]
dumpvar(deep); dumprt(); setUserPref("deep", deep); getUserPref("deep", 1)
::fuzzDeep <- deep
foreach (v in values) try { dumpvar(v) } catch (e) {}
foreach (i, native in [activeController, addCallback, addFolder, chr, cursorPosX, cursorPosY, exCommand,
    gameTime, getPrivatePref, getUserPref, include, inputController, inputHUD, inputOff, inputOn, inputSilentOff,
    inputState, inputVerbs, isInputOn, is_string, is_table, logEvent, logInfo, logWarning, microTime, moveCursorTo,
    ord, pushSentence, removeCallback, setAmbientLight, setPrivatePref, setUserPref])
{
    local a = values[i % values.len()], b = values[(i * 5 + 3) % values.len()]
    try { native(a, b) } catch (e) {}
    try { native(b, a, a) } catch (e) {}
}
foreach (key in ["k", "", "a\x00b", "language", "windowFullscreen", "gameSpeedFactor", "sayLineSpeed",
    "earnedAchievements"])
    foreach (v in values)
    {
        try { setUserPref(key, v); getUserPref(key, v); getUserPref(key) } catch (e) {}
        try { setPrivatePref(key, v); getPrivatePref(key, v); getPrivatePref(key) } catch (e) {}
    }
setUserPref("gameSpeedFactor", huge)
foreach (code in [-1, 0, 1, 2, 3, 4, 5, 6, 7, 9, 8, 10, 11, 12, 13, 14, 2147483649])
    foreach (v in [null, 1, nan, "a\x00b", {}, fuzzJoe])
        try { exCommand(code, v) } catch (e) {}
try { addCallback(nan, function() {}); addCallback(huge, dumprt); addCallback(0.01, logInfo, "a\x00b") } catch (e) {}
try { include("fuzzTone.wav"); include("Savegame1.save") } catch (e) {}
try { pushSentence(13, 2147483648); pushSentence(5, fuzzLamp, fuzzJoe) } catch (e) {}
