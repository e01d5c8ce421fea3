local nan = sqrt(-1), huge = 1e30
local bare = defineRoom({ background = "fuzzNoRoom" })
local pseudo = definePseudoRoom("fuzzPseudo", { background = "fuzzRoom", thing = { name = "x" } })
local light = createLight(0xFF00FF, 10, 20)
local values = [null, 0, -1, 3, 2147483648, nan, huge, -huge, "", "a\x00b", "fuzzFloor", [], {}, { _id = 2999 },
    { _id = 100049 }, { background = 5 }, bare, pseudo, light, fuzzRoom, fuzzDoor, fuzzJoe, function() {}]
foreach (i, f in [addTrigger, clampInWalkbox, createLight, defineRoom, definePseudoRoom, enableTrigger,
    enterRoomFromDoor, findRoom, lightBrightness, lightConeAngle, lightConeDirection, lightConeFalloff,
    lightCutOffRadius, lightHalfRadius, lightTurnOn, lightZRange, masterRoomArray, removeTrigger, roomActors,
    roomEffect, roomFade, roomLayer, roomOverlayColor, roomRotateTo, roomSize, walkboxHidden])
{
    local a = values[i % values.len()], b = values[(i * 5 + 3) % values.len()]
    try { f(a, b) } catch (e) {}
    try { f(b, a, nan) } catch (e) {}
    try { f(light, huge, a, b) } catch (e) {}
}
foreach (name in ["", "a\x00b", "\xff", "fuzzFloor", "fuzzStep", "fuzzRoom", " "])
    try { walkboxHidden(name); walkboxHidden(name, nan); findRoom(name); definePseudoRoom(name, {}) } catch (e) {}
try { clampInWalkbox(huge, -huge); clampInWalkbox(700, 900, 10, 10) } catch (e) {}
for (local i = 0; i < 55; i++) try { createLight(i * 0x1010101, i, -i) } catch (e) {}
foreach (t in [FADE_IN, FADE_WOBBLE_TO_SEPIA, -1, FADE_OUT]) try { roomFade(t, t ? 0.02 : nan) } catch (e) {}
try { roomOverlayColor(0x80FF0000, 0, 0.02); roomOverlayColor(1, 2, nan) } catch (e) {}
try { roomRotateTo(huge); roomEffect(1, nan, huge, 0, nan, 1, 1, 1, 1, 1, 1, 1, 1); roomLayer(pseudo, -1, 1) } catch (e) {}
try { addTrigger(fuzzDoor, function() { removeTrigger(fuzzDoor) }, 5); removeTrigger(function() {}) } catch (e) {}
try { cameraInRoom(bare); roomSize(bare); screenSize(); cursorPosX(); clampInWalkbox(1, 2) } catch (e) {}
try { cameraInRoom(pseudo); enterRoomFromDoor(fuzzDoor) } catch (e) {}
