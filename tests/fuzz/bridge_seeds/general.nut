local nan = sqrt(-1), huge = 1e30, big = 9223372036854775807, small = -big - 1
local verb = { verb = 1, image = "x", text = "@1", func = "f", key = "k" }
local values = [null, 0, -1, 2, 16, big, small, nan, huge, "", "a\x00b", "@30001", [], [1, nan, "a", [], {}], {},
    verb, fuzzJoe, fuzzLamp, fuzzRoom, function() {}]
foreach (i, f in [activeVerb, arrayShuffle, assetExists, cameraAt, cameraBounds, cameraFollow, cameraInRoom,
    cameraPanTo, cameraPos, cutsceneOverride, distance, findScreenPosition, frameCounter, in_array, incutscene,
    indialog, int, is_array, is_function, loadArray, markAchievement, markProgress, markStat, random, randomfrom,
    randomOdds, randomodds, randomseed, refreshUI, screenSize, setVerb, startDialog, stopSentence, strcount, strcrc,
    strfind, strfirst, strlast, strlines, strreplace, strsplit, translate])
{
    local a = values[i % values.len()], b = values[(i * 7 + 5) % values.len()]
    try { f(a, b) } catch (e) {}
    try { f(b, a, b, a, nan) } catch (e) {}
}
foreach (r in [[big, small], [5, 4], [small, big - 1], [0, -1], [huge, -huge], [nan, 1.0], [1, "a"]])
    try { random(r[0], r[1]); random(r[1], r[0]) } catch (e) {}
try { randomfrom([]); randomfrom(); randomfrom(1, nan); arrayShuffle([]) } catch (e) {}
foreach (s in ["", "\x00", "a\x00b", "aaaa", "\r\n\r", "\xff", "fuzzTone.wav"])
{
    try { strreplace(s, "", ""); strreplace(s, "", "xy"); strreplace(s, "a", s); strcount(s, "") } catch (e) {}
    try { strsplit(s, ""); strsplit(s, "\x00"); strlines(s); strfind(s, ""); strcrc(s); strlast(s) } catch (e) {}
    try { translate(s); loadArray(s); markAchievement(s); markAchievement(s, 1, 1) } catch (e) {}
}
try { in_array(nan, [nan, {}, fuzzJoe]); in_array({}, [1, [], print]) } catch (e) {}
foreach (slot in [0, 1, -1, 7, 2147483648]) try { setVerb(slot, slot, verb) } catch (e) {}
cutscene(function() { breakhere(1); cameraFollow(fuzzAnn) }, function() { cutsceneOverride() })
startthread(function() { cutscene(function() { breaktime(0.01) }); cutsceneOverride() })
