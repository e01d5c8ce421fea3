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

// Under the mouse an actor takes only walk to (which talks to him here), talk to and give (onObjectClick
// answers the other verbs). He is not selectable, so an item given to him goes to the item's verbGive
// instead of into his pockets.
odo <- {
    _key = "odo"
    name = "@31002"
    icon = "icon_odo"
    flags = TALKABLE | GIVEABLE | PERSON | MALE
    selectable = false
    defaultVerb = VERB_TALKTO
    dialog = "Odo"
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
    cameraFollow(wren)
    inputOn()
    enterWorkshop(false)
}

// The end, after the ferry leaves: the title picture again, with thanks, and neither verbs nor inventory
// (the start screen is a full-screen room). It must come after the cutscene has ended, because the end of
// a cutscene makes the camera follow the current actor again, back into her room. The player leaves
// through the options (Ctrl+O or the gear) with Quit.
function theEnd()
{
    g.finished = true
    cameraInRoom(StartScreen)
    local thanks = createTextObject("UIFontLarge", translate("@20900"), ALIGN_CENTER)
    objectScreenSpace(thanks, 1)
    objectAt(thanks, 640, 600)
    roomFade(FADE_IN, 1.0)
}
