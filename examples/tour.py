import tarnwick; print(tarnwick)
