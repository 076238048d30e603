# messages.awk: the routing of messages.scr, written for mawk, to compare Snipex with it.
#
#   mawk -v out=DIR -f messages.awk LOG
#
# Reads a capture log of `snipex-loggen --kind messages` and writes the same output files
# into DIR as messages.scr makes Snipex write (same names, same lines, blank lines), and
# every line that no file takes to DIR/REST. Lines end in CR LF, as Snipex writes them.
# This file is code page 932, like the logs: its texts are compared byte for byte.
#
# It is bench.awk's way of working (see there) with messages.scr's blocks, except that the
# lines of the open output file are gathered in a string and written with one printf when
# it is closed, and the file then closed: one open and one close for each message's file,
# never more open at once than one (mawk, like any awk, keeps every file open until it is
# closed, and a hundred thousand would exceed the descriptors it may have).
# What awk does not do as Snipex does:
# - A message's file is written with ">": it is new, since each number comes once. Start with
#   an empty DIR (Snipex would append to a file that was there).
# - A log line longer than 255 bytes is one record here; Snipex reads it in pieces of
#   255 bytes and matches only the first. The generated lines are all shorter.

BEGIN {
	RS = "\r\n"
	ORS = "\r\n"
	if (out == "") out = "."
	rest = out "/REST"
	FW = "\201\100"          # the full-width blank
	LOOK = 2                 # the banner and logoff blocks look one line ahead
	qh = qt = 0
	cur = ""
	text = ""
	space = 0
	printf "" > rest
}

{
	q[qt++] = $0
	while (qt - qh > LOOK) step()
}

END {
	while (qh < qt) step()
	close_out()
	close(rest)
}

# --- the lines ------------------------------------------------------------------

function has(k) { return qh + k < qt }
function ln(k) { return qh + k < qt ? q[qh + k] : "" }

# Sends the current line to the open output ("" is the rest) and moves on.
function pass(dest) {
	if (qh >= qt) return
	if (dest == "") print q[qh] > rest
	else text = text q[qh] "\r\n"
	delete q[qh]
	qh++
}

# --- the output files -----------------------------------------------------------

function open_out(name, appending) {
	close_out()
	cur = out "/" name
	append = appending
}

function close_out(   i) {
	if (cur != "") {
		for (i = 0; i < space; i++) text = text "\r\n"
		if (append) printf "%s", text >> cur
		else printf "%s", text > cur
		close(cur)
		cur = ""
		text = ""
	}
	space = 0
}

# --- pattern elements ---------------------------------------------------------

# %: blanks and full-width blanks from position i; returns the position after them.
function W(s, i) {
	while (1) {
		if (substr(s, i, 1) == " ") i++
		else if (substr(s, i, 2) == FW) i += 2
		else return i
	}
}

# #: blanks and at least one digit from position i into NUM; 0 when there is no digit.
function num(s, i,   r) {
	r = substr(s, i)
	if (!match(r, /^ *[0-9]+/)) return 0
	NUM = substr(r, 1, RLENGTH)
	return i + RLENGTH
}

function pre(s, p) { return substr(s, 1, length(p)) == p }

# --- the blocks -----------------------------------------------------------------

# =====, %‚m‚h‚e|‚m‚d‚s
function b_banner(   s, i) {
	s = ln(1); i = W(s, 1)
	return pre(substr(s, i), "‚m‚h‚e|‚m‚d‚s")
}

# ”Ô† #%99/99/99 99:99
function b_message(s,   i) {
	if (!(i = num(s, 6))) return 0
	C0 = NUM
	i = W(s, i)
	return match(substr(s, i), /^[0-9][0-9]\/[0-9][0-9]\/[0-9][0-9] [0-9][0-9]:[0-9][0-9]/)
}

# --- one line, as Snipex's step: the first block that matches runs ---------

function step(   s, keep, closing, name) {
	s = q[qh]
	keep = 1
	closing = 0
	if (s ~ /^[Pp]assword incorrect/) {
		pass(""); keep = 0
	} else if (pre(s, "=====") && b_banner()) {
		open_out("SESSION.TXT", 1)
	} else if (pre(s, "ƒƒCƒ“ƒƒjƒ…[")) {
		closing = 1
	} else if (pre(s, "ƒƒjƒ…[”Ô†")) {
		keep = 0
	} else if (pre(s, "”Ô† ") && b_message(s)) {
		# OPEN $0.MSG: the number without its blanks, at most 8 characters before the dot
		name = C0; gsub(/ /, "", name)
		open_out(substr(name, 1, 8) ".MSG", 0)
	} else if (pre(s, "Ÿ –¢“Ç‚Ì”­Œ¾‚Í‚ ‚è‚Ü‚¹‚ñ")) {
		closing = 1
	} else if (pre(s, "‚²—˜—p‚ ‚è‚ª‚Æ‚¤") && has(1)) {
		open_out("SESSION.TXT", 1)
		space = 1
	} else if (s ~ /^[Nn][Oo] [Cc][Aa][Rr][Rr][Ii][Ee][Rr]/) {
		closing = 1
	}
	if (closing) close_out()
	pass(keep ? cur : "")
}
