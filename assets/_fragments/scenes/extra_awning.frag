<g stroke="#4a2c12" stroke-width="4" stroke-linejoin="round">
  <path d="M 40 118 L 84 118 L 84 128 Q 78 136 73 128 Q 67 136 62 128 Q 56 136 51 128 Q 45 136 40 128 Z" fill="#ffffff"/>
  <path d="M 51 118 L 51 128 Q 56 136 62 128 L 62 118 Z M 73 118 L 73 128 Q 78 136 84 128 L 84 118 Z" fill="#ff7eb6" stroke="none"/>
  <path d="M 40 118 L 84 118 L 84 128 Q 78 136 73 128 Q 67 136 62 128 Q 56 136 51 128 Q 45 136 40 128 Z" fill="none"/>
  <path d="M 136 118 L 180 118 L 180 128 Q 174 136 169 128 Q 163 136 158 128 Q 152 136 147 128 Q 141 136 136 128 Z" fill="#ffffff"/>
  <path d="M 147 118 L 147 128 Q 152 136 158 128 L 158 118 Z M 169 118 L 169 128 Q 174 136 180 128 L 180 118 Z" fill="#ff7eb6" stroke="none"/>
  <path d="M 136 118 L 180 118 L 180 128 Q 174 136 169 128 Q 163 136 158 128 Q 152 136 147 128 Q 141 136 136 128 Z" fill="none"/>
</g>
