// Boot.nut runs after Defines.nut: sounds, actors, rooms and the callbacks the engine calls. The engine
// then shows the start screen (cameraInRoom(StartScreen)); "New Game" calls start().

// Sounds
clockTick <- defineSound("ClockTick.ogg")
winchCreak <- defineSound("WinchCreak.ogg")
seaWaves <- defineSound("SeaWaves.ogg")
footstep1 <- defineSound("Footstep1.ogg")
footstep2 <- defineSound("Footstep2.ogg")

// The player and the ferryman
wren <- {
    _key = "wren"
    name = "@31001"
    icon = "icon_wren"
}
createActor(wren)
// the player's slot is there from the start, so a game loaded from the start screen finds it
addSelectableActor(1, wren)
actorCostume(wren, "WrenCostume")
actorRenderOffset(wren, 0, ACTOR_RENDER_OFFSET_Y)
actorTalkOffset(wren, 0, ACTOR_TALK_OFFSET_Y)
actorTalkColors(wren, WREN_TALK_COLOR)
actorWalkSpeed(wren, 40, 20)
actorBlinkRate(wren, 2.0, 5.0)
// her walk's frames fire sound trigger 1 as each foot comes down: one of the two footsteps
actorSound(wren, 1, footstep1, footstep2)

odo <- {
    _key = "odo"
    name = "@31002"
    icon = "icon_odo"
    flags = TALKABLE | PERSON | MALE
    defaultVerb = VERB_TALKTO
    dialog = "Odo"
    verbLookAt = function() { sayLine(wren, "@20013") }
    verbTalkTo = function() { startDialog("Odo") }
}
createActor(odo)
actorCostume(odo, "OdoCostume")
actorRenderOffset(odo, ODO_RENDER_OFFSET_X, ACTOR_RENDER_OFFSET_Y)
actorTalkOffset(odo, 0, ACTOR_TALK_OFFSET_Y)
actorTalkColors(odo, ODO_TALK_COLOR)
actorBlinkRate(odo, 3.0, 6.0)

// The verbs of the player's slot (the table comes from Verbs.nut)
foreach (i, verb in verbDefinitions)
    setVerb(1, i, verb)
verbUIColors(1, verbColors)

include("StartScreen.nut")
include("Workshop.nut")
include("Quay.nut")

// New game: the player starts in the workshop.
function start(newGame)
{
    selectActor(wren)
        actorFace(wren, FACE_RIGHT)
    cameraFollow(wren)
    inputOn()
    enterWorkshop()
}

// The end, after the ferry leaves: the title picture again, with thanks. The player leaves through the
// options (Escape or the gear) with Quit.
function theEnd()
{
    g.finished = true
    cameraInRoom(StartScreen)
    local thanks = createTextObject("UIFontLarge", translate("@20900"), ALIGN_CENTER)
    objectScreenSpace(thanks, 1)
    objectAt(thanks, 640, 600)
    roomFade(FADE_IN, 1.0)
}
