# bench.awk: the routing of bench.scr, written for mawk, to compare Snipex with it.
#
#   mawk -v out=DIR -f bench.awk LOG
#
# Reads a capture log of snipex-loggen and writes the same output files into DIR as
# bench.scr makes Snipex write (same names, same lines, blank lines, headings), and
# every line that no file takes to DIR/REST. Lines end in CR LF, as Snipex writes them.
# This file is code page 932, like the logs: its texts are compared byte for byte.
#
# Each block of bench.scr is one test below, in the script's order; the first that
# matches wins, and its commands run as the script's do (OPEN +1, SKIP +n,m, CLOSE +n
# move on over lines that are then never matched). Blocks of several pattern lines
# look ahead in a window of the next lines.
#
# What awk does not do as Snipex does:
# - UPDATE: the listings are appended to BOARDS.IDX and LIBnnn.IDX, never merged into
#   one index, and no BOARDS.BAK is made.
# - LOCATE: awk writes straight to the files, so the heading "----- ... ‚ÌÚ‘± -----"
#   stands where the line that made it stands, not at the top of the session's lines.
# - NSAY asks whether the file already exists in DIR, as Snipex does; start with an
#   empty DIR for the same result.
# - A log line longer than 255 bytes is one record here; Snipex reads it in pieces of
#   255 bytes and matches only the first. The generated long lines are body text that
#   no pattern matches, so the results agree.
# - Patterns are written for the lines the generator writes: where a pattern letter is
#   a capital (which also matches the small letter) the test accepts both cases, but
#   the tests are not a general translation of the pattern language.

BEGIN {
	RS = "\r\n"
	ORS = "\r\n"
	if (out == "") out = "."
	rest = out "/REST"
	FW = "\201\100"          # the full-width blank
	LOOK = 5                 # the banner block looks four lines ahead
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

# =====, %‚m‚h‚e|‚m‚d‚s, %Welcome, =====, %Ú‘±“ú%: 99/99/99
function b_banner(   s, i) {
	s = ln(1); i = W(s, 1)
	if (!pre(substr(s, i), "‚m‚h‚e|‚m‚d‚s")) return 0
	s = ln(2); i = W(s, 1)
	if (substr(s, i, 7) !~ /^[Ww]elcome$/) return 0
	if (!pre(ln(3), "=====")) return 0
	s = ln(4); i = W(s, 1)
	if (substr(s, i, 8) != "Ú‘±“ú") return 0
	i = W(s, i + 8)
	if (substr(s, i, 2) != ": ") return 0
	s = substr(s, i + 2)
	if (!match(s, /^[0-9][0-9]\/[0-9][0-9]\/[0-9][0-9]/)) return 0
	C0 = substr(s, 1, 2); C1 = substr(s, 4, 2); C2 = substr(s, 7, 2)
	return 1
}

# %Ú‘±“ú%: *\n
function b_connected(s,   i) {
	i = W(s, 1)
	if (substr(s, i, 8) != "Ú‘±“ú") return 0
	i = W(s, i + 8)
	if (substr(s, i, 2) != ": ") return 0
	C0 = substr(s, i + 2)
	return C0 != "" && has(2)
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

# ”Ô†: #/#, “ú•t: 99/99/99 99:99%”­Œ¾Ò: (NIF0000 or *), ‘è–¼: *\n
# Sets C0..C8 as the script's captures; STAFF tells whether the sender is NIF0000x.
function b_message(s,   i, t) {
	if (!(i = num(s, 7))) return 0
	C0 = NUM
	if (substr(s, i, 1) != "/") return 0
	if (!(i = num(s, i + 1))) return 0
	C1 = NUM
	t = ln(1)
	if (!pre(t, "“ú•t: ")) return 0
	if (!match(substr(t, 7), /^[0-9][0-9]\/[0-9][0-9]\/[0-9][0-9] [0-9][0-9]:[0-9][0-9]/)) return 0
	C2 = substr(t, 7, 2); C3 = substr(t, 10, 2); C4 = substr(t, 13, 2)
	C5 = substr(t, 16, 2); C6 = substr(t, 19, 2)
	i = W(t, 21)
	if (substr(t, i, 8) != "”­Œ¾Ò: ") return 0
	i += 8
	STAFF = substr(t, i, 7) ~ /^[Nn][Ii][Ff]0000$/
	if (!word(t, i)) return 0
	C7 = WORD
	t = ln(2)
	if (!pre(t, "‘è–¼: ") || length(t) <= 6) return 0
	C8 = substr(t, 7)
	return 1
}

# No.#%99/99/99%*
function b_bulletin(s,   i) {
	if (!(i = num(s, 4))) return 0
	C0 = NUM
	i = W(s, i)
	s = substr(s, i)
	if (!match(s, /^[0-9][0-9]\/[0-9][0-9]\/[0-9][0-9]/)) return 0
	C1 = substr(s, 1, 2); C2 = substr(s, 4, 2); C3 = substr(s, 7, 2)
	i = W(s, 9)
	if (!word(s, i)) return 0
	C4 = WORD
	return has(1)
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
	if (index(s, "Š‹}") > 1) {
		say("Ÿ Š‹} Ÿ")
	} else if ((k = index(s, "‹Ù‹}˜A—")) > 1 && word(s, k + 8)) {
		keep = 0
	} else if (s ~ /^[Pp]assword incorrect/) {
		pass(""); keep = 0
	} else if (pre(s, "=====") && b_banner()) {
		open_out(dn(C0, 2) dn(C1, 2) dn(C2, 2) ".SES")
		YY = C0; MM = C1; DD = C2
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
		open_out(an(C1, 8) ".MAI")
		if (fresh) say("===== " C1 " ‚³‚ñ‚©‚ç‚Ìƒ[ƒ‹ =====")
		say("¡ " C2 " (" C3 ")")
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
	} else if (pre(s, "--- ƒf[ƒ^ƒ‰ƒCƒuƒ‰ƒŠ") && has(1)) {
		r = BOARD; gsub(/ /, "", r)
		open_out("LIB" dn(r, 3) ".IDX")
	} else if (pre(s, "--- ˆÈã ---")) {
		closing = 1
	} else if (pre(s, "”Ô†: ") && b_message(s)) {
		# Two blocks of the script: the staff's messages first, then everyone's.
		if (STAFF) {
			open_out("OP" dn(C2, 2) dn(C3, 2) ".TXT")
			if (fresh) say("¡ ––±‹Ç‚©‚ç‚Ì‚¨’m‚ç‚¹ (" C2 "/" C3 ")")
		} else {
			r = BOARD; gsub(/ /, "", r)
			open_out(dn(C2, 2) dn(C3, 2) dn(C4, 2) "." dn(r, 3))
			if (fresh) say("¡ ‰ï‹cº " BOARD " " BNAME " (" C2 "/" C3 "/" C4 " ‚Ì”­Œ¾)")
		}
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
		open_out("BBS" dn(C1, 2) dn(C2, 2) ".TXT")
		if (fresh) say("¡ Œf¦”Â (" C1 "/" C2 ")")
	} else if (pre(s, "=== ƒ`ƒƒƒbƒgƒ‹[ƒ€ ") && num(s, 20) && has(1)) {
		open_out("C" dn(YY, 2) dn(MM, 2) dn(DD, 2) ".CHT")
		if (fresh) say("¡ ƒ`ƒƒƒbƒg‚Ì‹L˜^ " YY "/" MM "/" DD)
	} else if (pre(s, "=== ƒ`ƒƒƒbƒgƒ‹[ƒ€‚©‚ç‘Şº")) {
		pass(cur)
		closing = 1
	} else if (pre(s, "*** ") && index(substr(s, 5), "‚³‚ñ‚ª") > 1) {
		keep = 0
	} else if (pre(s, "ˆ¶æ : ") && b_send(s)) {
		open_out("SENT" dn(YY, 2) dn(MM, 2) ".MAI")
		say("¡ " C0 " ‚³‚ñ‚Ö : " C1)
		space = 1
	} else if (pre(s, "–{•¶‚ğ“ü—Í‚µ‚Ä‚­‚¾‚³‚¢")) {
		keep = 0
	} else if (pre(s, "‘—M‚µ‚Ü‚µ‚½")) {
		closing = 1
	} else if (pre(s, "‚²—˜—p‚ ‚è‚ª‚Æ‚¤") && has(1)) {
		open_out(dn(YY, 2) dn(MM, 2) dn(DD, 2) ".SES")
		space = 1
	} else if (s ~ /^[Nn][Oo] [Cc][Aa][Rr][Rr][Ii][Ee][Rr]/) {
		closing = 1
	}
	if (closing) close_out()
	pass(keep ? cur : "")
}
