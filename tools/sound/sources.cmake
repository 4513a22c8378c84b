# Sources of the effect and song generator.
list(APPEND QUARVEL_SOUND_SOURCES
)
