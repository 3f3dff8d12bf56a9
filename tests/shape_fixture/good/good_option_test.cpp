// Writes the frame's LibText directly, replacing whatever text it held.
void SetUp(Frame& f) { f.LibText = "a test may set the frame up"; }
