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
// Only what is marked lit takes a room's ambient colour and lights (a room's picture never does): the
// actors are, so they stand in the quay's dusk and in its lantern's light. A savegame keeps no lit mark,
// but the actors are made here, once, and last through every load.
objectLit(wren, YES)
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
objectLit(odo, YES)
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
// a cutscene makes the camera follow the current actor again, back into her room. The game is over here:
// Wren is aboard (hidden on the quay), so the end screen takes no clicks (they would walk her about the
// quay unseen) and shows no portrait, and it offers no saving (a save of it would hold no game to go on
// with, and could take the place of one that does). The pointer stays for the options (Ctrl+O), where
// the player loads a game or quits.
function theEnd()
{
    g.finished = true
    inputSilentOff()
    exCommand(EX_ALLOW_SAVEGAMES, NO)
    cameraInRoom(StartScreen)
    // a text object lasts only while its room is shown: the line of an earlier ending went when the end
    // screen was left (a load leaves it), so every ending makes its own, unless this one's still shows
    if (!isObject(thanksLine))
    {
        thanksLine = createTextObject("UIFontLarge", translate("@20900"), ALIGN_CENTER)
        objectScreenSpace(thanksLine, 1)
        objectAt(thanksLine, 640, 600)
    }
    roomFade(FADE_IN, 1.0)
}
// the thanks line of the ending shown, if any (made on the end screen, and gone once it is left)
thanksLine <- null

// A savegame keeps neither who is hidden nor whether saving is allowed: a game loaded after the ending
// would keep Wren hidden (walking and talking unseen) and the save entry off. Every loaded game shows her
// where she was saved and can be saved again; its own input state comes back with it.
function postLoad()
{
    actorHidden(wren, NO)
    exCommand(EX_ALLOW_SAVEGAMES, YES)
}
