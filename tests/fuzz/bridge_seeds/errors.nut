try { breakhere(1) } catch (e) {}
try { startthread(3) } catch (e) {}
try { startthread(function() { throw "x" }) } catch (e) {}
threadpauseable(7999999, "a")
