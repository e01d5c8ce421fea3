// Loops whose last statement counts up, counted loops with integer bounds, and tiny returns.
local total = 0
local i = 0
while (i < 40) {
    total += i & 7
    ++i
}
local j = 0
do {
    total -= j | 1
    j++
} while (j < 30)
for (local k = 0; k < 25; ++k) {
    if (k > 12)
        total += k - 3
}
function pick(a) { local b = a; return b }
function nested(n) {
    local count = 0
    for (local x = 0; x < n; x++)
        for (local y = x; y < n; ++y)
            count += pick(y) ^ 5
    return count
}
print(total + nested(9))
