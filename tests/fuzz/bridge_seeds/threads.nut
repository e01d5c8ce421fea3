local id = startthread(function(a, b) { breakhere(1); breaktime(0.02); stopthread(threadid()) }, 1, "x")
startglobalthread(function() { breakwhilerunning(id); threadpauseable(threadid(), 0); breakhere(2) })
stopthread(id)
