local nan = sqrt(-1)
local huge = 1e30
local values = [null, 0, -1, 3, 7, 16, -16, 17, FACE_FLIP, -2147483648, 0.5, nan, huge, -huge, "@30001", "text",
    [], ["a", 1, null, {}, nan], [fuzzJoe, "x"], {}, { _id = 1000 }, { _id = 3000 }, fuzzJoe, fuzzAnn, fuzzLamp,
    fuzzRoom, function() {}]
local natives = [actorAlpha, actorAnimationNames, actorAnimationFlags, actorAt, actorBlinkRate, actorColor, actorCostume,
    actorDistanceTo, actorDistanceWithin, actorFace, actorHidden, actorHideLayer, actorInTrigger, actorInWalkbox,
    actorLockFacing, actorPlayAnimation, actorPosX, actorPosY, actorRenderOffset, actorRoom, actorShowLayer,
    actorSlotSelectable, actorStand, actorStopWalking, actorTalkColors, actorTalkOffset, actorTalking, actorTurnTo,
    actorUsePos, actorUseWalkboxes, actorVolume, actorWalkForward, actorWalkSpeed, actorWalkTo, actorWalking,
    addSelectableActor, createActor, flashSelectableActor, isActor, isActorOnScreen, isActorSelectable,
    masterActorArray, mumbleLine, sayLine, sayLineAt, selectActor, stopTalking, triggerActors, verbUIColors]
foreach (i, native in natives)
{
    local a = values[i % values.len()]
    local b = values[(i * 5 + 2) % values.len()]
    try { native(fuzzJoe, a, b, a, b) } catch (e) {}
    try { native(a, b) } catch (e) {}
    try { native(fuzzAnn, b, a, nan, 16) } catch (e) {}
}
foreach (facing in [16, -1, -16, 0, 3, 32, FACE_FLIP | FACE_LEFT])
{
    try { actorFace(fuzzJoe, facing); actorAt(fuzzJoe, 10, 20, facing) } catch (e) {}
    try { actorTurnTo(fuzzAnn, facing); actorAt(fuzzAnn, fuzzLamp, facing, FACE_FLIP) } catch (e) {}
    try { actorLockFacing(fuzzJoe, facing); actorAt(fuzzJoe, fuzzRoom, 1, 2, facing) } catch (e) {}
}
foreach (slot in [0, 7, -1, 6, 1, 2147483647])
{
    try { addSelectableActor(slot, fuzzJoe) } catch (e) {}
    try { actorSlotSelectable(slot, 1) } catch (e) {}
    try { verbUIColors(slot, { nameid = "x", verbNormal = 0xFF0000, verbNormalTint = "y" }) } catch (e) {}
}
try { sayLine(fuzzJoe, ["@30001", 5, null, [], "hello"]) } catch (e) {}
try { sayLine([1, fuzzAnn], "a", 2) } catch (e) {}
try { mumbleLine(fuzzAnn, nan, "b") } catch (e) {}
try { sayLineAt(1, 2, 0xFFFFFF, nan, "x") } catch (e) {}
try { sayLineAt(1, 2, 0xFFFFFF, huge, "x") } catch (e) {}
try { sayLineAt(1, 2, fuzzJoe, 0, "x") } catch (e) {}
try { createActor(5); createActor([]); createActor({ _key = fuzzJoe }) } catch (e) {}
try { actorWalkTo(fuzzJoe, huge, -huge); actorWalkTo(fuzzAnn, fuzzLamp); actorWalkForward(fuzzJoe, huge) } catch (e) {}
try { actorBlinkRate(fuzzJoe, nan, huge); actorWalkSpeed(fuzzJoe, -5, 2147483647) } catch (e) {}
try { actorAlpha(fuzzAnn, nan); actorColor(fuzzAnn, -1); actorVolume(fuzzAnn, huge) } catch (e) {}
