<g stroke="#4a2c12" stroke-width="5" stroke-linejoin="round" stroke-linecap="round">
  <circle cx="0" cy="0" r="30" fill="#ffffff"/>
  <path d="M -7 -20 L 7 -20 L 7 -7 L 20 -7 L 20 7 L 7 7 L 7 20 L -7 20 L -7 7 L -20 7 L -20 -7 L -7 -7 Z" fill="#e8453c" stroke-width="4"/>
</g>
