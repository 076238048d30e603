# steady.awk: the routing of steady.scr, written for mawk, to compare Snipex with it.
#
#   mawk -v out=DIR -f steady.awk LOG
#
# Reads a capture log of `snipex-loggen --kind steady` and writes the same output files into
# DIR as steady.scr makes Snipex write (same names, same lines, blank lines, headings), and
# every line that no file takes to DIR/REST. Lines end in CR LF, as Snipex writes them.
# This file is code page 932, like the logs: its texts are compared byte for byte.
#
# It is bench.awk's way of working (see there) with steady.scr's blocks: lists.awk's and
# those of the connection time, the telegrams and the chat. What awk does not do as Snipex
# does:
# - UPDATE: the board lists are appended to BOARDS.IDX, never merged into one index, and
#   no BOARDS.BAK is made. (Every list of these logs is the same text, so Snipex's index is
#   one list; awk's holds it once per session.)
# - NSAY asks whether the file already exists in DIR, as Snipex does; start with an
#   empty DIR for the same result.
# - A log line longer than 255 bytes is one record here; Snipex reads it in pieces of
#   255 bytes and matches only the first. The generated long lines are body text that
#   no pattern matches, so the results agree.

BEGIN {
	RS = "\r\n"
	ORS = "\r\n"
	if (out == "") out = "."
	rest = out "/REST"
	FW = "\201\100"          # the full-width blank
	LOOK = 4                 # the mail block looks three lines ahead
	qh = qt = 0
	cur = ""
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

# Sends the current line to `dest` ("" is the rest) and moves on.
function pass(dest) {
	if (qh >= qt) return
	if (dest == "") print q[qh] > rest
	else print q[qh] >> dest
	delete q[qh]
	qh++
}

# --- the output files -----------------------------------------------------------

function open_out(name) {
	close_out()
	cur = out "/" name
	fresh = !exists(cur)
	printf "" >> cur
}

function close_out(   i) {
	if (cur != "") {
		for (i = 0; i < space; i++) printf "\r\n" >> cur
		close(cur)
		cur = ""
	}
	space = 0
}

function exists(path,   r, t) {
	r = (getline t < path)
	close(path)
	return r >= 0
}

function say(text) { if (cur != "") print text >> cur }

# --- 8.3 names: the fields of the templates that bench.scr uses ---------------

# A number field with a count: the last `width` decimal digits, zeros in front.
function dn(word, width,   v) {
	v = sprintf("%0" width "d", word + 0)
	return substr(v, length(v) - width + 1)
}

# A text field of an ASCII word: its allowed characters, cut to `room` bytes.
function an(word, room) {
	gsub(/[^A-Za-z0-9$&#%'@_^(){}!-]/, "", word)
	return substr(word, 1, room)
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

# * before a blank or the end: one or more bytes up to a blank into WORD.
function word(s, i,   r) {
	r = substr(s, i)
	if (!match(r, /^[^ ]+/)) return 0
	WORD = substr(r, 1, RLENGTH)
	return i + RLENGTH
}

function pre(s, p) { return substr(s, 1, length(p)) == p }

# --- the blocks of several lines -----------------------------------------------

# =====, %‚m‚h‚e|‚m‚d‚s
function b_banner(   s, i) {
	s = ln(1); i = W(s, 1)
	return pre(substr(s, i), "‚m‚h‚e|‚m‚d‚s")
}

# %Ú‘±“ú%: *\n
function b_connected(s,   i) {
	i = W(s, 1)
	if (substr(s, i, 8) != "Ú‘±“ú") return 0
	i = W(s, i + 8)
	if (substr(s, i, 2) != ": ") return 0
	C0 = substr(s, i + 2)
	return C0 != ""
}

# -----, No.#%From: *, Subject: *\n, Date: *\n
function b_mail(   s, i) {
	s = ln(1)
	if (s !~ /^[Nn]o\./) return 0
	if (!(i = num(s, 4))) return 0
	C0 = NUM
	i = W(s, i)
	if (substr(s, i, 6) !~ /^[Ff]rom: $/) return 0
	if (!word(s, i + 6)) return 0
	C1 = WORD
	s = ln(2)
	if (s !~ /^[Ss]ubject: ./) return 0
	C2 = substr(s, 10)
	s = ln(3)
	if (s !~ /^[Dd]ate: ./) return 0
	C3 = substr(s, 7)
	return 1
}

# ”Ô†: #/#, “ú•t: 99/99/99 99:99%”­Œ¾Ò: *, ‘è–¼: *\n
function b_message(s,   i, t) {
	if (!(i = num(s, 7))) return 0
	if (substr(s, i, 1) != "/") return 0
	if (!(i = num(s, i + 1))) return 0
	t = ln(1)
	if (!pre(t, "“ú•t: ")) return 0
	if (!match(substr(t, 7), /^[0-9][0-9]\/[0-9][0-9]\/[0-9][0-9] [0-9][0-9]:[0-9][0-9]/)) return 0
	i = W(t, 21)
	if (substr(t, i, 8) != "”­Œ¾Ò: ") return 0
	if (!word(t, i + 8)) return 0
	t = ln(2)
	return pre(t, "‘è–¼: ") && length(t) > 6
}

# No.#%99/99/99%*
function b_bulletin(s,   i) {
	if (!(i = num(s, 4))) return 0
	i = W(s, i)
	s = substr(s, i)
	if (!match(s, /^[0-9][0-9]\/[0-9][0-9]\/[0-9][0-9]/)) return 0
	return word(s, W(s, 9))
}

# ˆ¶æ : *, ‘è–¼ : *\n
function b_send(s,   t) {
	if (!word(s, 8)) return 0
	C0 = WORD
	t = ln(1)
	if (!pre(t, "‘è–¼ : ") || length(t) <= 7) return 0
	C1 = substr(t, 8)
	return has(2)
}

# --- one line, as Snipex's step: the first block that matches runs ---------

function step(   s, keep, closing, k, r) {
	s = q[qh]
	keep = 1
	closing = 0
	if (s ~ /^[Pp]assword incorrect/) {
		pass(""); keep = 0
	} else if (pre(s, "=====") && b_banner()) {
		open_out("SESSION.TXT")
	} else if (b_connected(s)) {
		say("----- " C0 " ‚ÌÚ‘± -----")
	} else if (pre(s, "š“d•ñ") && has(2)) {
		open_out("TELEGRAM.TXT")
		say(s)
		closing = 1
	} else if (pre(s, "ƒƒCƒ“ƒƒjƒ…[")) {
		closing = 1
	} else if (pre(s, "ƒƒjƒ…[”Ô†")) {
		keep = 0
	} else if (pre(s, "óMƒ[ƒ‹ ") && (k = num(s, 12)) && substr(s, k, 3) == " ’Ê") {
		keep = 0
	} else if (pre(s, "-----") && b_mail()) {
		keep = 0
		open_out("MAIL.TXT")
		say("¡ " C1 " ‚³‚ñ‚©‚ç: " C2 " (" C3 ")")
		space = 1
	} else if (pre(s, "-----") && ln(1) ~ /^\([Nn]\)/ && substr(ln(1), 4, 4) == "Ÿ‚Ö") {
		pass(cur); keep = 0
		closing = 1
	} else if (pre(s, "=== “dq‰ï‹cºˆê——") && has(1)) {
		open_out("BOARDS.IDX")
	} else if (pre(s, "=== ˆÈã ===")) {
		pass(cur)
		closing = 1
	} else if (pre(s, "‰ï‹cº”Ô†")) {
		closing = 1
	} else if (pre(s, "y") && (k = num(s, 3)) && substr(s, k, 2) == "z" && word(s, k + 2) && has(1)) {
		BOARD = NUM; BNAME = WORD
	} else if (pre(s, "”Ô†: ") && b_message(s)) {
		r = BOARD; gsub(/ /, "", r)
		open_out("B" dn(r, 3) ".TXT")
		if (fresh) say("¡ ‰ï‹cº " BOARD " " BNAME)
		space = 1
	} else if (pre(s, "-- ‘±‚«‚Ü‚·")) {
		pass(""); keep = 0
	} else if (pre(s, "Ÿ‚Ì”­Œ¾") && (k = index(substr(s, 9), ">")) > 1 && substr(s, 8 + k, 3) ~ /^> [Ee]$/) {
		closing = 1
	} else if (pre(s, "Ÿ‚Ì”­Œ¾")) {
		keep = 0
	} else if (pre(s, "Ÿ –¢“Ç‚Ì”­Œ¾‚Í‚ ‚è‚Ü‚¹‚ñ")) {
		closing = 1
	} else if (pre(s, "*** Œf¦”Â I‚í‚è")) {
		closing = 1
	} else if (pre(s, "*** Œf¦”Â ***")) {
		keep = 0
	} else if (pre(s, "V‚µ‚¢Œf¦‚Í‚ ‚è‚Ü‚¹‚ñ")) {
		keep = 0
	} else if (s ~ /^[Nn]o\./ && b_bulletin(s)) {
		open_out("BBS.TXT")
	} else if (pre(s, "=== ƒ`ƒƒƒbƒgƒ‹[ƒ€ ") && num(s, 20)) {
		open_out("CHAT.TXT")
	} else if (pre(s, "=== ƒ`ƒƒƒbƒgƒ‹[ƒ€‚©‚ç‘Şº")) {
		pass(cur)
		closing = 1
	} else if (pre(s, "*** ") && index(substr(s, 5), "‚³‚ñ‚ª") > 1) {
		keep = 0
	} else if (pre(s, "ˆ¶æ : ") && b_send(s)) {
		open_out("SENT.MAI")
		say("¡ " C0 " ‚³‚ñ‚Ö : " C1)
		space = 1
	} else if (pre(s, "–{•¶‚ğ“ü—Í‚µ‚Ä‚­‚¾‚³‚¢")) {
		keep = 0
	} else if (pre(s, "‘—M‚µ‚Ü‚µ‚½")) {
		closing = 1
	} else if (pre(s, "‚²—˜—p‚ ‚è‚ª‚Æ‚¤") && has(1)) {
		open_out("SESSION.TXT")
		space = 1
	} else if (s ~ /^[Nn][Oo] [Cc][Aa][Rr][Rr][Ii][Ee][Rr]/) {
		closing = 1
	}
	if (closing) close_out()
	pass(keep ? cur : "")
}
