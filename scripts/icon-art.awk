# Draws the program's icon at one size: a rounded square of night sky, deep
# blue at the top to violet at the horizon, with a few dark towers standing in
# it, their windows lit warm. Writes the colour as a plain PPM on standard
# output and the coverage of the rounded square as a plain PGM to the file
# named by -v alpha=PATH. The size must be a multiple of 16: the towers are laid
# out on a 16 by 16 grid, so every edge falls on a pixel border at every size.
# Only the corners are smoothed. Usage: awk -v size=N -v alpha=PATH -f icon-art.awk
BEGIN {
  if (size % 16 != 0 || size < 16) { print "icon-art: size must be a multiple of 16" >"/dev/stderr"; exit 2 }
  unit = size / 16
  cornerRadius = 3.5 * unit   # wide enough that the corner pixel of the 16 pixel icon is clear

  # Sky: colour stops from the top (0) to the bottom (1) of the square.
  skyStops = split("0 0.5 1", skyAt, " ")
  skyColour[1] = "40 66 170"; skyColour[2] = "122 84 214"; skyColour[3] = "232 126 196"

  # Towers on the 16 grid: left, right (exclusive), top; "front" towers are
  # darker than the "back" ones they overlap, so neighbours stay apart.
  towerCount = 0
  addTower(1, 4, 8, "back"); addTower(12, 15, 8, "back")
  addTower(3, 8, 3, "front"); addTower(9, 12, 6, "front"); addTower(13, 16, 11, "front")
  tone["back"] = "60 52 124"; tone["front"] = "14 14 38"
  windowWarm = "255 214 120"; windowWhite = "255 244 214"; beaconRed = "255 72 72"

  # Windows in pixels (margin, width, height, step across, step down, share
  # lit), tuned per size: at 16 every window lit, single dots two pixels
  # apart, so a few bright ones read; at 32 and 48 the same dots, some dark;
  # larger, small panes a quarter cell wide with more of them dark.
  if (size == 16)      setWindows(1, 1, 1, 2, 2, 1.00)
  else if (size == 32) setWindows(1, 1, 1, 2, 2, 0.80)
  else if (size == 48) setWindows(1, 1, 1, 2, 2, 0.70)
  else                 setWindows(int(unit / 2), int(unit / 4), int(unit / 3), int(unit / 2), int(unit * 2 / 3), 0.60)

  paintSky()
  for (t = 1; t <= towerCount; t++) if (towerTone[t] == "back") paintTower(t)
  for (t = 1; t <= towerCount; t++) if (towerTone[t] == "front") paintTower(t)
  paintAntenna(5, 3)   # on the tallest tower, two cells above it

  printf "P3\n%d %d\n255\n", size, size
  for (y = 0; y < size; y++)
    for (x = 0; x < size; x++) print pixel[x, y]
  printf "P2\n%d %d\n255\n", size, size >alpha
  for (y = 0; y < size; y++)
    for (x = 0; x < size; x++) print coverage(x, y) >alpha
}

function addTower(left, right, top, toneName) {
  towerCount++
  towerLeft[towerCount] = left; towerRight[towerCount] = right
  towerTop[towerCount] = top; towerTone[towerCount] = toneName
}

function setWindows(margin, width, height, stepX, stepY, litShare) {
  windowMargin = margin; windowWidth = width; windowHeight = height
  windowStepX = stepX; windowStepY = stepY; windowLitShare = litShare
}

function fillRect(left, top, right, bottom, colour,   x, y) {
  for (y = top; y < bottom; y++) for (x = left; x < right; x++) pixel[x, y] = colour
}

function paintSky(   y, t, s, f, c, from, to, mixed) {
  for (y = 0; y < size; y++) {
    t = (y + 0.5) / size
    for (s = 1; s < skyStops - 1 && t > skyAt[s + 1]; s++) {}
    f = (t - skyAt[s]) / (skyAt[s + 1] - skyAt[s])
    split(skyColour[s], from, " "); split(skyColour[s + 1], to, " ")
    mixed = ""
    for (c = 1; c <= 3; c++) mixed = mixed (c > 1 ? " " : "") int(from[c] + (to[c] - from[c]) * f + 0.5)
    fillRect(0, y, size, y + 1, mixed)
  }
}

function paintTower(t,   left, right, top, column, row, lit, x, y) {
  left = towerLeft[t] * unit; right = towerRight[t] * unit; top = towerTop[t] * unit
  fillRect(left, top, right, size, tone[towerTone[t]])
  # The bottom row of windows stays a window's step above the ground.
  for (row = 0; top + windowMargin + row * windowStepY + windowHeight <= size - windowStepY; row++)
    for (column = 0; left + windowMargin + column * windowStepX + windowWidth <= right - windowMargin; column++) {
      lit = hashShare(t, column, row)
      if (lit >= windowLitShare) continue
      x = left + windowMargin + column * windowStepX; y = top + windowMargin + row * windowStepY
      fillRect(x, y, x + windowWidth, y + windowHeight, lit < windowLitShare / 5 ? windowWhite : windowWarm)
    }
}

# A mast one pixel (a sixteenth of a cell at larger sizes) wide, two cells
# tall, with a red light at its top, centred over the cell column given.
function paintAntenna(cell, top,   width, left, mastTop) {
  width = unit < 4 ? 1 : int(unit / 4)
  left = cell * unit + int((unit - width) / 2)
  mastTop = (top - 2) * unit
  fillRect(left, mastTop, left + width, top * unit, tone["front"])
  fillRect(left, mastTop, left + width, mastTop + (unit < 4 ? 1 : 2 * width), beaconRed)
}

# A fixed share in [0, 1) for each window, so the same windows are lit every run.
function hashShare(t, column, row,   m, h, round) {
  # Squaring modulo a prime below 2^26: nonlinear, and every product stays
  # exact in a double, so any awk gives the same windows.
  m = 67108859
  h = (1 + t * 7919 + column * 104729 + row * 1299709) % m
  for (round = 0; round < 4; round++) h = (h * h + 12345) % m
  return h / m
}

# How much of the pixel lies inside the rounded square, 0 to 255: whole away
# from the corners, sampled 8 by 8 near them.
function coverage(x, y,   inside, i, j) {
  if (!((x < cornerRadius || x + 1 > size - cornerRadius) && (y < cornerRadius || y + 1 > size - cornerRadius)))
    return 255
  inside = 0
  for (i = 0; i < 8; i++)
    for (j = 0; j < 8; j++) inside += insideSquare(x + (i + 0.5) / 8, y + (j + 0.5) / 8)
  return int(inside * 255 / 64 + 0.5)
}

# 1 if the point lies inside the rounded square: its distance past the
# straight part of the edges, on both axes, is within the corner radius.
function insideSquare(px, py,   half, ox, oy) {
  half = size / 2
  ox = abs(px - half) - (half - cornerRadius); if (ox < 0) ox = 0
  oy = abs(py - half) - (half - cornerRadius); if (oy < 0) oy = 0
  return ox * ox + oy * oy <= cornerRadius * cornerRadius
}

function abs(v) { return v < 0 ? -v : v }
