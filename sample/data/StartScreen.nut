// The start screen: a lighthouse over the night sea; the engine draws its menu over it.

StartScreen <- {
    background = "StartScreen"
    enter = function()
    {
        inputVerbs(OFF)
    }
}
defineRoom(StartScreen)
