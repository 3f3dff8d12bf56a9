// The frame's fields named in a comment or a text are no use of them: f.LibText
void Ask(Frame& f) { f.Print("f.LibText"); }
