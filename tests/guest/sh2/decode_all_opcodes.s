! Every 16-bit opcode once, in increasing order: the disassembler's listing
! of this image is the independent check of the decode tables.
	.text
	.global	_start
_start:
	.set	opcode, 0
	.rept	65536
	.short	opcode
	.set	opcode, opcode + 1
	.endr
