<g stroke="#4a2c12" stroke-width="5" stroke-linejoin="round">
  <path d="M 40 150 Q 6 148 10 116 Q 12 88 42 86 Q 40 50 76 42 Q 100 14 138 28 Q 164 6 196 26 Q 232 20 244 52 Q 290 54 288 96 Q 296 136 260 150 Z" fill="#eaf6ff"/>
  <path d="M 40 150 Q 20 146 18 128 Q 60 140 150 138 Q 240 140 276 126 Q 274 146 260 150 Z" fill="#dbeefb" stroke="none"/>
  <path d="M 40 150 Q 6 148 10 116 Q 12 88 42 86 Q 40 50 76 42 Q 100 14 138 28 Q 164 6 196 26 Q 232 20 244 52 Q 290 54 288 96 Q 296 136 260 150 Z" fill="none"/>
  <ellipse cx="110" cy="44" rx="26" ry="9" fill="#ffffff" fill-opacity="0.5" stroke="none"/>
</g>
