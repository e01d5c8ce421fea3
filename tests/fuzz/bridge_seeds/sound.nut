local nan = sqrt(-1), huge = 1e30
local tone = defineSound("fuzzTone.wav"), tune = defineSound("fuzzLong.wav"), noise = defineSound("fuzzNoise.wav")
local values = [null, 0, -1, 1, 2147483648, 0.5, nan, huge, -huge, "", "fuzzTone.wav", "a\x00b", [], {},
    { _id = 200000 }, { _id = 0 }, tone, tune, noise, defineSound("fuzzTone.wav\x00x"), defineSound(""),
    defineSound("."), fuzzJoe, fuzzLamp]
foreach (i, f in [actorSound, defineSound, fadeOutSound, isSoundPlaying, loadSound, loopSound, loopObjectSound,
    loopMusic, masterSoundVolume, playMusic, playSound, playSoundVolume, playObjectSound, soundVolume, soundMixVolume,
    musicMixVolume, talkieMixVolume, stopSound, stopAllSounds])
{
    local a = values[i % values.len()], b = values[(i * 5 + 2) % values.len()]
    try { f(a, b) } catch (e) {}
    try { f(tune, b, a, nan) } catch (e) {}
    try { f(fuzzJoe, 1, tone, tune) } catch (e) {}
}
local ids = []
for (local i = 0; i < 40; i++) try { ids.append(loopSound(i % 2 ? tune : tone, -1, i * 0.01)) } catch (e) {}
try { playSound(tone); loopMusic(tune); playObjectSound(tune, fuzzLamp, 2, nan) } catch (e) {}
try { loopObjectSound(tone, fuzzAnn, 0, huge); playSoundVolume(noise, nan); loadSound(noise) } catch (e) {}
foreach (id in ids) try { isSoundPlaying(id); soundVolume(id, nan); fadeOutSound(id, huge) } catch (e) {}
try { stopSound(tune); fadeOutSound(tone, 0.01); fadeOutSound(null, 1); soundVolume(tune, -huge) } catch (e) {}
foreach (v in [nan, huge, -1, 2, 0.5])
    try { masterSoundVolume(v); soundMixVolume(v); musicMixVolume(v); talkieMixVolume(v) } catch (e) {}
try { exCommand(EX_BUTTON_HOVER_SOUND, tone); exCommand(EX_BUTTON_HOVER_SOUND, null) } catch (e) {}
try { actorSound(fuzzJoe, 2, tone, noise); actorSound(fuzzAnn, 1, 0); actorSound(fuzzLamp, -1, tune) } catch (e) {}
try { sayLine(fuzzJoe, "a\x00b"); actorSound(fuzzJoe, 2, 0) } catch (e) {}
startthread(function() { breakwhilesound(tune); breakwhilesound(ids.top()); stopAllSounds() })
playSound(tune); loopSound(tone, 3, 0.02)
