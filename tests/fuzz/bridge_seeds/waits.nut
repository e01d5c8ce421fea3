startthread(function() {
    breakwhilecamera(); breakwhilecutscene(); breakwhiledialog(); breakwhilesound(null)
    breakwhiletalking(); try { breakwhilewalking(3) } catch (e) {}
    try { [2, 1].sort(function(a, b) { breakhere(0); return a <=> b }) } catch (e) {}
    breakwhilerunning(300001.0); breakwhileinputoff()
})
