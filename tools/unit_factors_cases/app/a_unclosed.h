// A header cut inside a block comment: the next file scanned starts in code.
/* never closed
